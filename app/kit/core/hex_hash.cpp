/*
 * Hashes the UTF-8 bytes of a text into hexadecimal digits: 64 of them for SHA-256, 32 for MD5.
 */
#include "kit/core/hex_hash.h"

#include <QCryptographicHash>

namespace app::kit {

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace app::kit
