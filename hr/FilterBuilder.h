#pragma once
// Filter tables into the where-clause the server splices into a page query: every condition
// becomes a sub-select of ids (a fragment) from its caption's fixed stem and the operator's
// ending, and the fragments combine into a clause over aaa.u_id:
//
//   A (or), B, C   ->   " where (aaa.u_id in A or aaa.u_id in B) and (aaa.u_id in C)"
//
// The first fragment opens " where (aaa.u_id in %s)"; a later one whose table neighbour just
// before it (fragment or not) carries the OR flag joins that group ("%s or aaa.u_id in %s)",
// the text cut before its last ")"); any other is appended " and (aaa.u_id in %s)". A condition
// that cannot be expressed (unknown caption, an operator its kind does not take) adds nothing.
//
// Captions and operators come only from the fixed tables; values are cut to 48 bytes on a
// character boundary and go in as numbers or dates written from what was parsed, or as text
// between quotes with every quote doubled. The page doubles the quotes of the whole text again
// for transport.
#include "FilterCondition.h"

#include <QByteArray>

#include <span>

enum class FilterKind {
    Text,    // all twelve operators
    Date,    // 0..5, 7, 8, 9, 11; both values read as dates
    Number,  // 0..5, 7, 8, 9, 11; values as numbers, unquoted
    Sex,     // 等于 男/女, 是空, 不是空
    Lent,    // 等于 是/否 only, whole fragments
};

struct FilterCaption {
    const char* caption;   // UTF-8
    FilterKind kind;
    bool notInNull;        // 是空 selects the ids without a current value (not-in form)
    const char* stem;      // UTF-8; null for the lent kind
    const char* nullStem;  // the stem of 是空 and 不是空 when it differs, else null
};

namespace FilterBuilder {

// The clause for a table over a caption table.
QByteArray Build(const FilterTable& table, std::span<const FilterCaption> captions);
// The fragment of one condition (GBK), empty when it cannot be expressed.
QByteArray Fragment(const FilterCondition& condition, std::span<const FilterCaption> captions);

// The 27 captions of the staff roster and the 35 of the archive depot, in the builders' order.
std::span<const FilterCaption> StaffCaptions();
std::span<const FilterCaption> ArchiveCaptions();

}  // namespace FilterBuilder

// The staff roster's filter text (GBK), empty when no condition yields a fragment.
QByteArray BuildStaffFilter(const FilterTable& table);
// The archive depot's filter text (GBK).
QByteArray BuildArchiveFilter(const FilterTable& table);
