#pragma once
// A stand-in of the desktop's settings portal inside the process: settings by group and key, reads
// that answer at once or when told, the reads asked for, and change signals on demand.
#include "core/platform/desktop_settings_portal.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace osvara::test {

// The portal's settings by group and key; reads answer at once unless held back.
class FakeDesktopSettingsPortal final : public core::DesktopSettingsPortal {
public:
    QHash<QString, QVariant> values; // "group/key"
    bool holdAnswers = false;
    QStringList reads;

    void set(const QString &group, const QString &key, const QVariant &value)
    {
        values.insert(group + u'/' + key, value);
    }
    void read(const QString &group, const QString &key, QObject *context, Answer answer) override
    {
        reads << group + u'/' + key;
        const QVariant value = values.value(group + u'/' + key);
        if (holdAnswers)
            _held.push_back({context, [answer, value] { answer(value); }});
        else
            answer(value);
    }
    void watch(QObject *context, Changed changed) override
    {
        _watchers.push_back({context, std::move(changed)});
    }

    // The portal's SettingChanged.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        set(group, key, value);
        for (const auto &[context, changed] : _watchers)
            if (context)
                changed(group, key, value);
    }
    void answerHeld()
    {
        for (const auto &[context, answer] : _held)
            if (context)
                answer();
        _held.clear();
    }

private:
    std::vector<std::pair<QPointer<QObject>, Changed>> _watchers;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> _held;
};

} // namespace osvara::test
