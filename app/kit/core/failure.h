#pragma once

#include <QString>

#include <stdexcept>

namespace app::kit {

// A failure that crosses a layer and carries a message for the caller (a write, a file operation, a parse).
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }

    [[nodiscard]] const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The message of any caught exception, for log lines.
[[nodiscard]] inline QString errorText(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
        return failure->message();
    }
    return QString::fromUtf8(error.what());
}

} // namespace app::kit
