#pragma once

#include <corekit/JString.h>

#include <ctime>
#include <mutex>
#include <vector>

// The records that carry recordings from the index files to the pages.

// One recording as a query reports it.
struct RecordItem
{
    // A missed call: the recorder keeps no audio for it and raises no note.
    static constexpr int MissedCallType = 2;

    bool Selected = false;
    int Index = 0;
    int Channel = 0;
    int Flag = 0;
    int Type = -1;
    JString TypeName;
    JString StartTime;
    JString Duration;
    JString PhoneNumber;
    JString ContactName;
    JString SecondText;
    JString Notes;
};

// The result of a record query. The query functions append to Items without
// taking Mutex; it is there for a caller that shares the result.
struct RecordData
{
    std::mutex Mutex;
    std::vector<RecordItem> Items;
};

// The day of a record folder.
struct RecordDate
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// One recording to delete; Channel is 0-based.
struct RecordDeleteItem
{
    tm StartTime{};
    int Channel = 0;
    int Index = 0;
};
