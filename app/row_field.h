#pragma once

#include <QLineEdit>

#include <functional>
#include <string>

// A row's hexadecimal field: one line, at most two characters of any kind,
// case kept. OnChange runs once for every change of the text, typed or
// written by SetText(), before SetText() returns; never for writing the text
// it already holds.
class TRowField : public QLineEdit {
public:
    static constexpr int kMaxLength = 2;
    static constexpr QSize kDefaultSize{22, 21};

    explicit TRowField(QWidget* parent);

    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& text);

    int Tag = 0;
    std::function<void(TRowField* Sender)> OnChange;
};
