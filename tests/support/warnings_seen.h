#pragma once

// Collects the warnings Qt is handed while one lives, for tests of what the program says.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_host {

class WarningsSeen {
public:
    WarningsSeen() {
        seen_ = &lines;
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg) seen_->append(text);
            });
    }
    ~WarningsSeen() { qInstallMessageHandler(previous_); }
    WarningsSeen(const WarningsSeen&) = delete;
    WarningsSeen& operator=(const WarningsSeen&) = delete;
    QStringList lines;

private:
    static inline QStringList* seen_ = nullptr;
    QtMessageHandler previous_;
};

}  // namespace testing_host
