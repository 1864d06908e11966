/*
 * Builds the bottom player strip at fixed pixel positions and sends the operator's actions to the
 * AudioPlayer singleton. The previous and next buttons go to the record page's hooks. The player's
 * signals are mirrored back into the widgets. The speed box index picks an entry of the two speed
 * tables. The volume bar's 0–100 percent is scaled onto the mixer's 0–128. On the position bar,
 * Value1 is the handle (the read percent) and Value2 is the fetched percent.
 */
#include <app/shell/PlayerPanel.h>

#include <app/services/AudioPlayer.h>
#include <app/shell/PageHooks.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <app/common/Language.h>

#include <viewkit/JComboBox.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTrackBar.h>

#include <iterator>

namespace {

// The speeds of the speed box, in its order.
constexpr float Speeds[] = {2.0f, 1.5f, 1.25f, 1.0f, 0.75f, 0.5f};
// Runs parallel to Speeds: one index picks both the label and the rate, so index 3 is "1.0x" and
// 1.0f.
constexpr const char* SpeedTexts[] = {"2.0x", "1.5x", "1.25x", "1.0x", "0.75x", "0.5x"};
constexpr int NormalSpeed = 3;
// The player's mixer runs from 0 to 128, its initial and full volume.
constexpr int FullVolume = 128;

JString MinutesAndSeconds(int seconds)
{
    // Minutes are not folded into hours: 125 gives "02:05" and 3725 gives "62:05".
    return JString::Format("%02d:%02d", seconds / 60, seconds % 60);
}

JImageButton* MakeImageButton(JWidget* parent, const JRect& rect, const JImage& image, int radius)
{
    auto* button = new JImageButton(parent);
    button->SetGeometry(rect);
    button->SetImageNormal(image);
    // Only a positive radius rounds the button; the volume button passes 0 and stays square.
    if (radius > 0)
        button->SetRadius(radius);
    return button;
}

JLabel* MakeLabel(JWidget* parent, const JRect& rect, const char* text)
{
    auto* label = new JLabel(parent);
    label->SetGeometry(rect);
    label->SetText(text);
    return label;
}

// Every bar runs from 0 to 100, so the position and volume bars both work in percent.
JTrackBar* MakeTrackBar(JWidget* parent, const JRect& rect, int value)
{
    auto* bar = new JTrackBar(parent);
    bar->SetGeometry(rect);
    bar->SetMainLineSize(4);
    bar->SetButtonSize({14, 14});
    bar->SetMinimum(0);
    bar->SetMaximum(100);
    bar->SetValue1(value);
    return bar;
}

} // namespace

PlayerPanel::PlayerPanel(JWidget* parent) : JWidget(parent)
{
    mName = "PlayerPanel";
    SetDock(JDockBottom);
    SetGeometry({0, 0, 0, 69});
    SetBorder({1, 0, 0, 0});

    mPlayButton = MakeImageButton(this, {95, 10, 144, 59}, Resources::PlayButton, 25);
    mPlayButton->mClicked.Connect(this, &PlayerPanel::OnPlayClicked);
    mPreviousButton = MakeImageButton(this, {23, 16, 60, 53}, Resources::PrevButton, 19);
    mPreviousButton->mClicked.Connect(this, &PlayerPanel::OnPreviousClicked);
    mNextButton = MakeImageButton(this, {180, 16, 217, 53}, Resources::NextButton, 19);
    mNextButton->mClicked.Connect(this, &PlayerPanel::OnNextClicked);
    mVolumeButton = MakeImageButton(this, {820, 26, 837, 44}, Resources::Vocal, 0);

    mPositionTrackBar = MakeTrackBar(this, {300, 22, 669, 47}, 0);
    // Only the operator's moves seek: the handle also follows the player's
    // own progress, which must not seek.
    mPositionTrackBar->mValue1Committed.Connect(this, &PlayerPanel::OnPositionCommitted);
    // Starts at 100, which matches the "100%" label and the mixer's initial full volume.
    mVolumeTrackBar = MakeTrackBar(this, {850, 22, 969, 47}, 100);
    mVolumeTrackBar->mValue1Changed.Connect(this, &PlayerPanel::OnVolumeChanged);

    mPositionLabel = MakeLabel(this, {250, 22, 289, 47}, "00:00");
    mDurationLabel = MakeLabel(this, {680, 22, 719, 47}, "00:00");
    mVolumeLabel = MakeLabel(this, {980, 22, 1019, 47}, "100%");

    mSpeedComboBox = new JComboBox(this);
    mSpeedComboBox->SetGeometry({730, 22, 799, 47});
    mSpeedComboBox->SetBorder(Skin::ThinBorder);
    for (const char* speed : SpeedTexts)
        mSpeedComboBox->AddItem(speed);
    // The index is set before the handler is connected, so the initial 1.0x selection sends
    // nothing to the player.
    mSpeedComboBox->SetSelectedIndex(NormalSpeed);
    mSpeedComboBox->mSelectedIndexChanged.Connect(this, &PlayerPanel::OnSpeedChanged);

    // The panel follows the player's signals for position, duration, fetch progress, play state
    // and failures.
    AudioPlayer* player = AudioPlayer::Instance();
    player->FetchPercentChanged.Connect(this, &PlayerPanel::OnFetchPercentChanged);
    player->ReadPercentChanged.Connect(this, &PlayerPanel::OnReadPercentChanged);
    player->PlayStateChanged.Connect(this, &PlayerPanel::OnPlayStateChanged);
    player->PlayPositionChanged.Connect(this, &PlayerPanel::OnPlayPositionChanged);
    player->DurationChanged.Connect(this, &PlayerPanel::OnDurationChanged);
    player->PlayFailed.Connect(this, &PlayerPanel::OnPlayFailed);
}

void PlayerPanel::OnSkinChanged()
{
    const Skin* skin = Skin::Instance();
    SetBorderColor(skin->BorderColor);
    // Only the three round transport buttons take the skin's accent colours; the volume icon keeps
    // its image.
    for (JImageButton* button : {mPlayButton, mPreviousButton, mNextButton}) {
        button->SetBackColor(skin->AccentColor);
        button->SetBackColorHovering(skin->HoverColor);
        button->SetBackColorPressed(skin->PressedColor);
    }
}

void PlayerPanel::OnPlayClicked(JButton*)
{
    AudioPlayer::Instance()->PauseResume();
}

void PlayerPanel::OnPreviousClicked(JButton*)
{
    if (mRecordPage != nullptr)
        mRecordPage->PlayPreviousRecord();
}

void PlayerPanel::OnNextClicked(JButton*)
{
    if (mRecordPage != nullptr)
        mRecordPage->PlayNextRecord();
}

void PlayerPanel::OnPositionCommitted(int percent)
{
    AudioPlayer::Instance()->Seek(percent);
}

void PlayerPanel::OnVolumeChanged(int volume)
{
    AudioPlayer* player = AudioPlayer::Instance();
    mVolumeLabel->SetText(JString::Format("%d%%", volume));
    if (volume == 0)
        mVolumeButton->SetImageNormal(Resources::Mute);
    else if (player->Volume == 0)
        mVolumeButton->SetImageNormal(Resources::Vocal);
    // Percent is scaled onto the 0–128 mixer with integer division: 50% gives 64 and 1% gives 1.
    player->Volume = volume * FullVolume / 100;
}

void PlayerPanel::OnSpeedChanged(int index)
{
    // An index outside the table, such as -1 when nothing is selected, leaves the speed unchanged.
    if (index >= 0 && index < int(std::size(Speeds)))
        AudioPlayer::Instance()->SetSpeed(Speeds[index]);
}

void PlayerPanel::OnPlayStateChanged(bool playing)
{
    mPlayButton->SetImageNormal(playing ? Resources::PauseButton : Resources::PlayButton);
}

void PlayerPanel::OnPlayFailed(JString, AudioPlayer::Failure failure, JString detail)
{
    const Language* language = Language::Instance();
    JString text;
    switch (failure) {
    case AudioPlayer::Failure::NoSoundOutput:
        text = language->TranslateWord("NoSoundOutput");
        // The detail the player reported takes the place of "%s" in the translated text.
        text.Replace(JString("%s"), detail);
        break;
    case AudioPlayer::Failure::TooLarge:
        text = language->TranslateWord("RecordingTooLarge");
        // Shifting by 20 divides the limit by 1,048,576, rounding down, for the number shown in
        // the text.
        text.Replace(JString("%d"),
                     JString::Format("%llu", static_cast<unsigned long long>(AudioStream::MaxSize >> 20)));
        break;
    case AudioPlayer::Failure::NotFetched:
        text = language->TranslateWord("RecordingNotFetched");
        break;
    }
    TipWindow::Show(GetTopParent(), false, text);
}

void PlayerPanel::OnFetchPercentChanged(int percent)
{
    // Value2 shows how much of the recording has been fetched, behind the handle.
    mPositionTrackBar->SetValue2(percent);
}

void PlayerPanel::OnReadPercentChanged(int percent)
{
    // Moving Value1 here follows playback; only a commit by the operator triggers a seek.
    mPositionTrackBar->SetValue1(percent);
}

void PlayerPanel::OnPlayPositionChanged(int seconds)
{
    mPositionLabel->SetText(MinutesAndSeconds(seconds));
}

void PlayerPanel::OnDurationChanged(int seconds)
{
    mDurationLabel->SetText(MinutesAndSeconds(seconds));
}
