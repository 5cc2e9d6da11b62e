#pragma once
// A composer that talks to nothing: fakes for every port it needs, for programs that only want a
// controller base with its parts built (benchmarks and demos of the history).
#include "fake_composer_ports.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"

namespace osvara::test {

struct IdleComposerPorts {
    FakeComposerChat chat;
    FakeComposerUploader uploads;
    FakeScheduler scheduler;
    FakeAudioRecorder recorder;
    FakeMicrophonePermission permission;

    chat::ChatComposerController::Services services()
    {
        chat::ChatComposerController::Services s;
        s.chat = &chat;
        s.uploader = &uploads;
        s.scheduler = &scheduler;
        s.recorder = &recorder;
        s.permission = &permission;
        s.privacyNoticeSeen = [] { return true; };
        s.showError = [](const QString &) {};
        return s;
    }
};

} // namespace osvara::test
