#pragma once

// The native ends of "RododOzavud.iOS.LocalNotification::", "...RemoteNotification::" and
// "...NotificationServices::" internal calls: each reads the handle from the script object's field.

// Registers every native end under its internal-call name.
void RegisterNotificationInternalCalls();
