#include "Platform/AVFoundation/MediaPlayer.h"

#include "Platform/Shell/NotificationCenter.h"

const char MPMoviePlayerPlaybackDidFinishNotification[] = "MPMoviePlayerPlaybackDidFinishNotification";
const char MPMoviePlayerDidExitFullscreenNotification[] = "MPMoviePlayerDidExitFullscreenNotification";
const char MPMovieSourceTypeAvailableNotification[] = "MPMovieSourceTypeAvailableNotification";
const char MPMovieMediaTypesAvailableNotification[] = "MPMovieMediaTypesAvailableNotification";
const char MPMovieNaturalSizeAvailableNotification[] = "MPMovieNaturalSizeAvailableNotification";

std::unique_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(const std::string& url) {
    if (url.find("://") == std::string::npos) {
        return nullptr;
    }
    auto player = std::make_unique<MPMoviePlayerController>();
    player->m_URL = url;
    return player;
}

void MPMoviePlayerController::DeliverPlaybackDidFinish() {
    GetDefaultNotificationCenter().Post(MPMoviePlayerPlaybackDidFinishNotification, this);
}

void MPMoviePlayerController::DeliverDidExitFullscreen() {
    GetDefaultNotificationCenter().Post(MPMoviePlayerDidExitFullscreenNotification, this);
}

void MPMoviePlayerController::DeliverSourceType(int64_t type) {
    movieSourceType = type;
    GetDefaultNotificationCenter().Post(MPMovieSourceTypeAvailableNotification, this);
}

void MPMoviePlayerController::DeliverMediaTypes(int64_t types) {
    movieMediaTypes = types;
    GetDefaultNotificationCenter().Post(MPMovieMediaTypesAvailableNotification, this);
}

void MPMoviePlayerController::DeliverNaturalSize(float width, float height) {
    naturalWidth = width;
    naturalHeight = height;
    GetDefaultNotificationCenter().Post(MPMovieNaturalSizeAvailableNotification, this);
}
