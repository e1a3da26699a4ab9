#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace app::kit {

// Writes of one data file never overlap. Each file has a queue of at most one running write and one waiting
// write; a request made while a write runs replaces the waiting one (the last request wins), and every request
// completes when the write that carries it (or a later content) is on the disk. Each write replaces the file
// atomically (kit::blocking::writeWholeFile). UI thread only.
class SerialFileWriter {
public:
    // Builds the file content when the write starts, on the UI thread, so it holds the values current then.
    // No value: nothing is written. A throw fails that write.
    using Producer = std::function<std::optional<QByteArray>()>;

    static SerialFileWriter& instance();

    SerialFileWriter();
    ~SerialFileWriter();
    SerialFileWriter(const SerialFileWriter&) = delete;
    SerialFileWriter& operator=(const SerialFileWriter&) = delete;

    // Raises kit::Failure when the write that carried this request failed.
    QCoro::Task<> write(QString path, Producer produce);
    QCoro::Task<> write(QString path, QByteArray bytes);

    // Completes once no write of any file runs or waits, and every finished write's caller has been resumed.
    QCoro::Task<> waitIdle();
    [[nodiscard]] bool isIdle() const;
    // Disk writes attempted so far (tests check the coalescing of bursts).
    [[nodiscard]] int completedWrites() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace app::kit
