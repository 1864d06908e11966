/*
 * Fills a fixture folder with the recordings a plan describes. For each day and each channel it
 * builds that channel-day's slots and writes one audio file per slot as it goes, then writes the
 * channel-day's index file. A single count runs across all recordings and supplies the phone
 * numbers, the record types and the audio bytes.
 */
#include "RecorderRecordings.h"

#include <filesystem>
#include <fstream>

std::optional<std::vector<RecorderRecording>> WriteRecordings(const std::string& folder,
                                                              const RecordingPlan& plan)
{
    std::vector<RecorderRecording> written;
    int count = 0;
    int channelDay = 0;
    for (auto& day : plan.Days) {
        for (int channel = 1; channel <= plan.Channels; ++channel) {
            // channelDay counts every channel-day, whether skipped or not. With Skip 5 the 5th,
            // 10th and so on are skipped before any slot is built, so they get neither index nor
            // audio files. Skip 0 stops the test before the modulo.
            if (plan.Skip > 0 && ++channelDay % plan.Skip == 0)
                continue;
            RecorderIndexFile::Slots slots;
            for (int number = 0; number < plan.PerChannel; ++number) {
                // The fields in order are hour 8 plus number/60, minute number%60, second equal to
                // the channel, type count%9, flag 0 and talk time 30. For example, number 61 on
                // channel 3 gives 09:01:03.
                RecorderSlot slot{day.Year,  day.Month, day.Day, 8 + number / 60, number % 60, channel,
                                  count % 9, 0,         30};
                slot.PhoneNumber = "555" + std::to_string(1000 + count);
                ++count;
                slots[number] = slot;
                auto path = std::filesystem::path(folder) / RecorderIndexFile::AudioPath(slot, channel);
                std::error_code error;
                std::filesystem::create_directories(path.parent_path(), error);
                // Bytes that differ from file to file, so that a mix-up shows.
                std::string audio(plan.AudioBytes, '\0');
                for (size_t at = 0; at < audio.size(); ++at)
                    audio[at] = char((at * 31 + size_t(count) * 7) & 0xFF);
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                if (!out.write(audio.data(), std::streamsize(audio.size())))
                    return std::nullopt;
                written.push_back({RecorderIndexFile::AudioPath(slot, channel), slot.Type});
            }
            // The index file is written after the channel's audio files. Any failed write returns
            // nullopt and leaves the files written so far in the folder.
            if (!RecorderIndexFile::WriteDay(folder, day.Year, day.Month, day.Day, channel, slots))
                return std::nullopt;
        }
    }
    return written;
}
