#pragma once
// What the meter-reading pages share: the one request form that loads, saves and cancels a
// reading (16114, 16154, 16155 carry the same 22 parameters), the volume the readings give,
// and the date texts the entry page shows and sends back.
#include "RequestBlock.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace MeterReading {

constexpr uint32_t MSG_READING_CUSTOMER = 16114;  // load a customer's reading (action 0)
constexpr uint32_t MSG_READING_SAVE = 16154;      // save it (action 1)
constexpr uint32_t MSG_READING_CANCEL = 16155;    // cancel it (action 2)

enum Action { kLoad = 0, kSave = 1, kCancel = 2 };

// The 22 parameters in their order. Numbers go as "%d"; the texts go quoted.
struct Parameters {
    int record = -1;          // 1 reading record number
    int customer = -1;        // 2 户号
    QByteArray month;         // 3 抄表月份
    QByteArray currentDate;   // 4 本期抄表日
    int employee = -1;        // 5
    QByteArray previousDate;  // 6 上期抄表日
    int previousReading = -1; // 7 上期行至
    int previousVolume = -1;  // 8 上期水量
    int currentReading = -1;  // 9 本期行至
    int reader = -1;          // 10 抄表员 (item data)
    int average = -1;         // 11 平均水量
    int changeBase = -1;      // 12 最新拆换底度
    int changeStart = -1;     // 13 最新拆换起度
    int pendingChange = -1;   // 14 待处理拆换水量
    int maximum = -1;         // 15 水表最大读数
    int reduction = -1;       // 16 水量减免
    int actualVolume = -1;    // 17 实际水量
    int volume = -1;          // 18 水量
    int tier = -1;            // 19 阶梯类型 (item data)
    int changed = -1;         // 20 存在拆换信息, 1 or 0
    QByteArray note;          // 21 备注
    int action = kLoad;       // 22
};

// The 22 parameters onto `block`. The three dates are quoted as they stand (the entry page
// forms them itself); 备注 is cut to 48 bytes with its quotes doubled.
void AddParameters(RequestBlock& block, const Parameters& p);

// The readings the volume is computed from.
struct Readings {
    int previous = 0;       // P 上期行至
    int current = 0;        // C 本期行至
    int changeStart = 0;    // S 最新拆换起度
    int pendingChange = 0;  // W 待处理拆换水量
    int maximum = 0;        // M 水表最大读数
    int reduction = 0;      // R 水量减免
    bool changed = false;   // 存在拆换信息
};

// Readings that a volume may be computed from: no negative reading, change reading, pending
// change volume or reduction, and a maximum reading of 10 or more.
bool Plausible(const Readings& r);
// The volume in 64 bits: C - S + W - R after a meter change; else C - P - R when C >= P;
// else M - P + C - R (the meter ran past its maximum); below 0 gives 0.
int64_t Volume(const Readings& r);
// The volume as shown and sent: clamped to 2147483647.
int ClampedVolume(const Readings& r);

// A server's date text as "%d-%d-%d"; empty when it does not parse.
QByteArray DateText(const QByteArray& cell);
// A server's date and time as "%d-%d-%d %d:%d:%d" (a date alone at 0:0:0); empty when it does
// not parse.
QByteArray DateTimeText(const QByteArray& cell);

}  // namespace MeterReading
