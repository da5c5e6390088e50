// The translation sources: both Chinese catalogues hold the same texts,
// every one really translated, and the Traditional one holds no
// Simplified-only character (a copy of the Simplified file would). And what
// the program loads: every text that lupdate finds marked in the code is
// translated by each built .qm through QTranslator.

#include "sandbox.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {
using Catalogue = QHash<QString, QString>; // context + source -> translation

// The key joins context and source, as in "CShutdown|Shutdown", because the same source may need
// another translation in another context. A file that cannot be opened gives an empty catalogue,
// which catalogue() rejects before its loop.
Catalogue read(const QString& name)
{
    Catalogue catalogue;
    QFile file(QString::fromLatin1(ZORVIK_SOURCE_DIR) + QStringLiteral("/translations/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    // atEnd() also turns true on an XML error, so a broken file ends the loop with what was read
    // up to there.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A .ts file gives the context's name before its messages and each source before its
        // translation, so both variables hold the right values when a translation is reached.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText() moves the reader on to the end
            // tag, where there are no attributes.
            const bool unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = xml.readElementText();
            // An unfinished translation is stored as empty text, so catalogue() rejects it just
            // like a missing one.
            catalogue.insert(context + QLatin1Char('|') + source, unfinished ? QString() : text);
        }
    }
    return catalogue;
}

// Kept as UTF-8 bytes, because QTranslator::translate() takes its context, source and comment as C
// strings.
struct Marked
{
    QByteArray context;
    QByteArray source;
    QByteArray comment;
    bool numerus = false;
};

// The messages of a catalogue made by lupdate from the code.
QList<Marked> readMarked(const QString& path)
{
    QList<Marked> marked;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return marked;
    QXmlStreamReader xml(&file);
    QByteArray context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText().toUtf8();
        } else if (xml.name() == QLatin1String("message")) {
            // A record is added as soon as a message opens, and its source and comment are filled
            // in on the last record when they follow. The checks for an empty list keep last()
            // from being called without a record.
            Marked message;
            message.context = context;
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            marked << message;
        } else if (xml.name() == QLatin1String("source") && !marked.isEmpty()) {
            marked.last().source = xml.readElementText().toUtf8();
        } else if (xml.name() == QLatin1String("comment") && !marked.isEmpty()) {
            marked.last().comment = xml.readElementText().toUtf8();
        }
    }
    return marked;
}

// Characters that Traditional Chinese writes otherwise.
const QString kSimplifiedOnly =
    QStringLiteral("们这个网络设关机语选择确认将统败无载软点击对话单译线开时间长门务请输码错误连断扫为简见");
} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void catalogue_data();
    void catalogue();
    void sameTexts();
    void everyMarkedTextLoaded_data();
    void everyMarkedTextLoaded();
};

void TestTranslations::catalogue_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("traditional");
    QTest::newRow("Simplified") << QStringLiteral("zh.ts") << false;
    QTest::newRow("Traditional") << QStringLiteral("zh_hg.ts") << true;
}

void TestTranslations::catalogue()
{
    QFETCH(QString, file);
    QFETCH(bool, traditional);
    const Catalogue catalogue = read(file);
    QVERIFY(!catalogue.isEmpty());
    for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        if (!traditional)
            continue;
        // One Simplified-only character is enough to fail: "关机" would be caught by its first
        // character, while "關機" passes.
        for (const QChar c : it.value())
            QVERIFY2(!kSimplifiedOnly.contains(c),
                     qPrintable(it.key() + QStringLiteral(" -> ") + it.value()));
    }
}

void TestTranslations::sameTexts()
{
    const Catalogue simplified = read(QStringLiteral("zh.ts"));
    const Catalogue traditional = read(QStringLiteral("zh_hg.ts"));
    // keys() builds a new list at each call, so the lists are kept in variables; begin() and end()
    // must come from the same one.
    const QStringList simplifiedKeys = simplified.keys();
    const QStringList traditionalKeys = traditional.keys();
    // Compared as sets, so the order of the messages does not matter, but a text present in only
    // one catalogue, or under another context, does.
    QCOMPARE(QSet<QString>(simplifiedKeys.begin(), simplifiedKeys.end()),
             QSet<QString>(traditionalKeys.begin(), traditionalKeys.end()));
}

void TestTranslations::everyMarkedTextLoaded_data()
{
    QTest::addColumn<QString>("qm");
    QTest::newRow("Simplified") << QStringLiteral("translate/zh.qm");
    QTest::newRow("Traditional") << QStringLiteral("translate/zh_hg.qm");
}

void TestTranslations::everyMarkedTextLoaded()
{
    QFETCH(QString, qm);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
    // The script writes the messages found in the code to a new file in the temporary folder, so
    // the catalogues in the source folder are not what is measured. Its exit code must be 0, or
    // the list below would mean nothing.
    QCOMPARE(sandbox::shell(QStringLiteral("sh %1/translations/update-ts.sh --fresh %2 2>/dev/null")
                                .arg(QString::fromLatin1(ZORVIK_SOURCE_DIR), fresh)),
             0);
    const QList<Marked> marked = readMarked(fresh);
    // Without this an empty or unreadable file would pass, as the loop would have nothing to
    // check.
    QVERIFY(marked.size() > 100);
    QTranslator translator;
    QVERIFY2(translator.load(qm), qPrintable(qm));
    QStringList missing;
    for (const Marked& message : marked) {
        // A plural message is looked up with the number 1, which makes the translator pick a
        // plural form; -1 stands for no number. A message without a comment passes null. A text
        // that the catalogue lacks comes back empty.
        const QString text = translator.translate(
            message.context.constData(), message.source.constData(),
            message.comment.isEmpty() ? nullptr : message.comment.constData(), message.numerus ? 1 : -1);
        // Collected rather than failed at once, so that one run names each missing text.
        if (text.isEmpty())
            missing << QString::fromUtf8(message.context + " | " + message.source);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
