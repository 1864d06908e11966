#pragma once

#include <app/services/AudioPlayer.h>

#include <corekit/JString.h>
#include <viewkit/JWidget.h>

class JButton;
class JComboBox;
class JImageButton;
class JLabel;
class JTrackBar;
class RecordPageHooks;

// The strip at the bottom of the main window that drives the audio player
// for recordings played from the record page: play and pause, the record
// page's previous and next recordings, the position (the handle, and how
// much has been fetched), the speed and the volume. It follows the player's
// signals; only the operator's moves of the handle seek.
class PlayerPanel : public JWidget
{
public:
    explicit PlayerPanel(JWidget* parent);

    // The page whose previous and next recordings the buttons play; null
    // leaves the two buttons doing nothing.
    void SetRecordPage(RecordPageHooks* page) { mRecordPage = page; }
    void OnSkinChanged();

    JImageButton* PlayButton() const { return mPlayButton; }
    JImageButton* PreviousButton() const { return mPreviousButton; }
    JImageButton* NextButton() const { return mNextButton; }
    JImageButton* VolumeButton() const { return mVolumeButton; }
    JTrackBar* PositionTrackBar() const { return mPositionTrackBar; }
    JTrackBar* VolumeTrackBar() const { return mVolumeTrackBar; }
    JLabel* PositionLabel() const { return mPositionLabel; }
    JLabel* DurationLabel() const { return mDurationLabel; }
    JLabel* VolumeLabel() const { return mVolumeLabel; }
    JComboBox* SpeedComboBox() const { return mSpeedComboBox; }

private:
    void OnPlayClicked(JButton* button);
    void OnPreviousClicked(JButton* button);
    void OnNextClicked(JButton* button);
    void OnPositionCommitted(int percent);
    void OnVolumeChanged(int volume);
    void OnSpeedChanged(int index);
    void OnPlayStateChanged(bool playing);
    void OnFetchPercentChanged(int percent);
    void OnReadPercentChanged(int percent);
    void OnPlayPositionChanged(int seconds);
    void OnDurationChanged(int seconds);
    // A recording that plays nothing: a tip says so, and why.
    void OnPlayFailed(JString url, AudioPlayer::Failure failure, JString detail);

    RecordPageHooks* mRecordPage = nullptr;
    JImageButton* mPlayButton = nullptr;
    JImageButton* mPreviousButton = nullptr;
    JImageButton* mNextButton = nullptr;
    JImageButton* mVolumeButton = nullptr;
    JTrackBar* mPositionTrackBar = nullptr;
    JTrackBar* mVolumeTrackBar = nullptr;
    JLabel* mPositionLabel = nullptr;
    JLabel* mDurationLabel = nullptr;
    JLabel* mVolumeLabel = nullptr;
    JComboBox* mSpeedComboBox = nullptr;
};
