#pragma once
// The request codes of the shared permission pages, written into a page by the frame that
// hosts it right after the page's window is created. Every request a permission page sends
// uses one of them, and its replies are dispatched on them.
#include <array>
#include <cstdint>

namespace PermRequestCodes {

// 0 role list, 1 save a role, 2 permission tree.
using RoleDef = std::array<uint32_t, 3>;
// 0 remove an employee from a role, 1 extra permissions of an employee, 2 role list,
// 3 employees of a role, 4 save extra permissions, 5 permission tree, 6 department list,
// 7 employees of the chosen departments, 8 add an employee to a role, 9 employees of one
// department.
using RoleAssign = std::array<uint32_t, 10>;
// 0 periods of a node, 1 add a period, 2 delete a period, 3 permission tree, 4 departments.
using Period = std::array<uint32_t, 5>;

// The department and staff codes most frames share.
constexpr uint32_t MSG_DEPARTMENT_LIST = 31044;
constexpr uint32_t MSG_DEPARTMENTS_STAFF = 31124;
constexpr uint32_t MSG_DEPARTMENT_STAFF = 31114;
constexpr uint32_t MSG_PERIOD_DEPARTMENT_LIST = 31824;

}  // namespace PermRequestCodes
