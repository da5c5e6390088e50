// The translation sources: both Chinese catalogues hold the same texts,
// every one really translated, and the Traditional one holds no
// Simplified-only character (a copy of the Simplified file would).

#include <QFile>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {
using Catalogue = QHash<QString, QString>; // context + source -> translation

Catalogue read(const QString& name)
{
    Catalogue catalogue;
    QFile file(QString::fromLatin1(ZORVIK_SOURCE_DIR) + QStringLiteral("/translations/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = xml.readElementText();
            catalogue.insert(context + QLatin1Char('|') + source, unfinished ? QString() : text);
        }
    }
    return catalogue;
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
        for (const QChar c : it.value())
            QVERIFY2(!kSimplifiedOnly.contains(c),
                     qPrintable(it.key() + QStringLiteral(" -> ") + it.value()));
    }
}

void TestTranslations::sameTexts()
{
    const Catalogue simplified = read(QStringLiteral("zh.ts"));
    const Catalogue traditional = read(QStringLiteral("zh_hg.ts"));
    const QStringList simplifiedKeys = simplified.keys();
    const QStringList traditionalKeys = traditional.keys();
    QCOMPARE(QSet<QString>(simplifiedKeys.begin(), simplifiedKeys.end()),
             QSet<QString>(traditionalKeys.begin(), traditionalKeys.end()));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
