// Writes one JSON file over and over through the serial writer and prints the number of each write that reached
// the disk. The kill-mid-write test kills it at some point and checks the file.
#include "kit/core/serial_file_writer.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {
QByteArray content(int n)
{
    // Large enough that a kill often lands inside a write.
    return QByteArrayLiteral("{\"n\":") + QByteArray::number(n) + QByteArrayLiteral(",\"pad\":\"") +
        QByteArray(256 * 1024, static_cast<char>('a' + n % 26)) + QByteArrayLiteral("\"}");
}

QCoro::Task<> writeForever(QString path)
{
    for (int n = 0;; ++n) {
        co_await app::kit::SerialFileWriter::instance().write(path, content(n));
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        return 2;
    }
    auto task = writeForever(QString::fromLocal8Bit(argv[1]));
    return application.exec();
}
