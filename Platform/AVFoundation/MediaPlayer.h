#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <memory>
#include <string>

// The media-player framework's movie player as a record that tests drive: what the shell sets is kept,
// and the player's notifications (object: the player) are posted by the Deliver members with the value
// they report. Main thread.

struct ShellColor {
    float red = 0, green = 0, blue = 0, alpha = 1;
};

// A view with a background colour (the players' views).
class MediaView : public ShellView {
public:
    ShellColor backgroundColor;
};

extern const char MPMoviePlayerPlaybackDidFinishNotification[];
extern const char MPMoviePlayerDidExitFullscreenNotification[];
extern const char MPMovieSourceTypeAvailableNotification[];
extern const char MPMovieMediaTypesAvailableNotification[];
extern const char MPMovieNaturalSizeAvailableNotification[];

// Scaling modes: 0 none, 1 aspect fit, 2 aspect fill, 3 fill.
constexpr int64_t MPMovieScalingModeAspectFit = 1;
constexpr int64_t MPMovieScalingModeAspectFill = 2;

class MPMoviePlayerController {
public:
    // Null for a URL the framework cannot open (empty, or without a scheme).
    static std::unique_ptr<MPMoviePlayerController> initWithContentURL(const std::string& url);
    const std::string& ContentURL() const { return m_URL; }
    MediaView* view() { return &m_View; }
    MediaView* backgroundView() { return &m_BackgroundView; }
    void prepareToPlay() { m_Prepared = true; }
    void play() { m_Playing = true; }
    void pause() { m_Playing = false; }
    void stop() {
        m_Playing = false;
        m_Stopped = true;
    }
    int64_t controlStyle = 0;
    int64_t scalingMode = 1;
    int64_t movieSourceType = 0; // 0 unknown
    int64_t movieMediaTypes = 0; // 0 none
    float naturalWidth = 0, naturalHeight = 0;
    bool IsPrepared() const { return m_Prepared; }
    bool IsPlaying() const { return m_Playing; }
    bool IsStopped() const { return m_Stopped; }

    // Tests: the player's events.
    void DeliverPlaybackDidFinish();
    void DeliverDidExitFullscreen();
    void DeliverSourceType(int64_t type);
    void DeliverMediaTypes(int64_t types);
    void DeliverNaturalSize(float width, float height);

private:
    std::string m_URL;
    MediaView m_View;
    MediaView m_BackgroundView;
    bool m_Prepared = false, m_Playing = false, m_Stopped = false;
};
