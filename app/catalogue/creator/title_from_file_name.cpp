/*
 * Turns a file path into a display title by blanking out noise with regular expressions, filtering
 * the words that remain, capitalising them and cutting the result to length. If the filters leave
 * nothing, a second pass over the same base name keeps every word. The patterns and the stop words
 * are function-local statics, built on first use and shared by later calls.
 */
#include "catalogue/creator/title_from_file_name.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace app::catalogue {

namespace {

constexpr int kMaxTitleLength = 60;

// Backtracking, leftmost-first matching as the patterns were written for; letters ASCII, matched in either case.
const QRegularExpression& domainPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[a-z0-9\\-]+\\.[a-z]{2,6}"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& idPattern()
{
    // The first alternative also takes letters that follow the digits, so "1080p" goes as a whole.
    // The second can match ordinary words spelled with a to f only, such as "facade".
    static const QRegularExpression pattern(QStringLiteral("[@#0-9]{3,}[a-z]*|[a-f0-9]{6,}"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& resolutionPattern()
{
    // Applied after idPattern(), which has already taken 1920x1080 as "1920x" and "1080". What is
    // left for this one is sizes with short numbers, such as 16x9.
    static const QRegularExpression pattern(QStringLiteral("[0-9]+x[0-9]+"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& separators()
{
    static const QRegularExpression pattern(QStringLiteral("[-_.]"));
    return pattern;
}

// Any white space, Unicode spaces included.
const QRegularExpression& blanks()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QSet<QString>& titleStopWords()
{
    // Entries must be lower case, because words are lower-cased before the lookup.
    static const QSet<QString> words = {
        QStringLiteral("wallpaper"),   QStringLiteral("wallpapers"), QStringLiteral("background"),
        QStringLiteral("backgrounds"), QStringLiteral("desktop"),    QStringLiteral("hd"),
        QStringLiteral("fhd"),         QStringLiteral("uhd"),        QStringLiteral("4k"),
        QStringLiteral("8k"),          QStringLiteral("2k"),         QStringLiteral("1080p"),
        QStringLiteral("1440p"),       QStringLiteral("2160p"),      QStringLiteral("720p"),
        QStringLiteral("www"),         QStringLiteral("com"),        QStringLiteral("net"),
        QStringLiteral("org"),         QStringLiteral("io"),         QStringLiteral("uhdpaper"),
        QStringLiteral("hdwallpaper"), QStringLiteral("unsplash"),   QStringLiteral("pexels"),
        QStringLiteral("pixabay"),
    };
    return words;
}

QString baseName(const QString& path)
{
    // Both kinds of slash split the path, whatever the platform.
    static const QRegularExpression folders(QStringLiteral("[/\\\\]"));
    const QStringList pieces = path.split(folders);
    const QString name = pieces.isEmpty() ? QString() : pieces.last();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "a.tar.gz" gives "a.tar". A dot at the start is no extension,
    // so ".hidden" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

QString joinCapitalised(const QStringList& words)
{
    QStringList capitalised;
    for (const QString& word : words) {
        capitalised.append(capitalizeWord(word));
    }
    return capitalised.join(QLatin1Char(' '));
}

} // namespace

QString capitalizeWord(const QString& word)
{
    if (word.isEmpty()) {
        return word;
    }
    // A letter outside the BMP is two UTF-16 units; it is cased as one.
    const qsizetype first = word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate() ? 2 : 1;
    // Capitals inside a word are lost: "McLaren" becomes "Mclaren".
    return word.left(first).toUpper() + word.mid(first).toLower();
}

QString truncateTitle(const QString& title)
{
    if (title.size() <= kMaxTitleLength) {
        return title;
    }
    qsizetype length = kMaxTitleLength;
    if (title.at(length - 1).isHighSurrogate() && title.at(length).isLowSurrogate()) {
        --length;
    }
    QString cut = title.left(length);
    const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
    // Without a usable space the cut falls inside the word. A space at index 0 does not count, as
    // cutting there would leave an empty title. A last word that ends exactly at the limit is
    // dropped too, since only spaces within the cut are looked at.
    if (space >= 1) {
        cut.truncate(space);
    }
    return cut;
}

QString titleFromFileName(const QString& path)
{
    const QString base = baseName(path);
    QString cleaned = base;
    // The separators must be replaced after these patterns, because domainPattern() needs the dot.
    // "unsplash_sunset-beach_4k.jpg" passes them unchanged but for its extension, splits into four
    // words, loses two as stop words and gives "Sunset Beach".
    for (const QRegularExpression* pattern : {&domainPattern(), &idPattern(), &resolutionPattern()}) {
        cleaned.replace(*pattern, QStringLiteral(" "));
    }
    cleaned.replace(separators(), QStringLiteral(" "));

    QStringList words;
    for (const QString& piece : cleaned.split(blanks())) {
        const QString word = piece.trimmed();
        // The length test also drops the empty pieces that split() yields at the ends.
        if (word.size() >= 2 && !titleStopWords().contains(word.toLower())) {
            words.append(word);
        }
    }
    QString title = joinCapitalised(words);
    // "sunset.beach.jpg" comes here: its base name looks like a web address and is blanked as a
    // whole, and the fallback restores "Sunset Beach".
    if (title.isEmpty()) {
        QString fallback = base;
        fallback.replace(separators(), QStringLiteral(" "));
        QStringList pieces;
        for (const QString& piece : fallback.split(blanks())) {
            const QString word = piece.trimmed();
            if (!word.isEmpty()) {
                pieces.append(word);
            }
        }
        title = joinCapitalised(pieces);
    }
    return truncateTitle(title);
}

} // namespace app::catalogue
