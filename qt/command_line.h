#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace qt {

// What `leds` prints for --help and --version, looked for before Qt starts
// so that both answer without a display: nothing when neither is asked for.
// Qt's own options are left for QApplication.
std::optional<std::string> InformationAsked(int argc, char* argv[]);

// The command line once QApplication has taken its own options out: the
// file to open at start (empty for none), or why the line is refused.
struct StartRequest {
    QString File;
    QString Error;
};
StartRequest ParseStartRequest(const QStringList& arguments);

} // namespace qt
