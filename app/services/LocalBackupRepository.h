#pragma once

#include <app/device/QueryParam.h>
#include <app/device/RecordData.h>
#include <app/services/LocalBackupDeviceInfo.h>

#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <ctime>

// The backup folder seen as a device: the recordings that the backup manager
// copied there, queried, annotated and deleted like the device's own. It keeps
// no state; every call works on the files. Under each device folder:
//
//   RecordFiles/<yymm>/<dd>/CH<nn>.Index                       index file, as the device serves it
//   RecordFiles/<yymm>/<dd>/CH<nn>/<yymmddhhmmss>-CH<nn>.wav   one recording
//
// Index files are only ever replaced whole, so that the backup worker and
// the queries never see a half-written one. An empty backup folder setting
// means that there is no repository: nothing is read or written.
class LocalBackupRepository
{
public:
    LocalBackupRepository() = delete;

    static constexpr int MaxNoteBytes = 85;

    // The first MaxNoteBytes bytes of the note at most, ending on a character
    // boundary: what a slot keeps, here and on the device.
    static JString CutNote(const JString& note);

    // The device folders present: those holding "RecordFiles".
    static JVector<LocalBackupDeviceInfo> Devices();
    // channel is 0-based; empty when there is no device folder.
    static JString RecordAudioFilePath(const JString& deviceID, const tm& start, int channel);
    // The recordings that match, newest first.
    [[nodiscard]] static bool QueryRecord(const JString& deviceID, RecordData& data, const QueryParam& param);
    // False for a slot that is not a used slot of the index file.
    [[nodiscard]] static bool EditRecordNotes(const JString& deviceID, const tm& start, int channel,
                                              int index, const JString& notes);
    // Stops at the first index file that fails; the ones before it stay changed.
    [[nodiscard]] static bool DeleteRecords(const JString& deviceID, const JVector<RecordDeleteItem>& items);
};
