// The device's identity and its description document.

#include "engine/upnp/plt_devicedata.h"
#include "engine/upnp/plt_mediarenderer.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

class TestPltDeviceData : public QObject
{
    Q_OBJECT
private slots:
    void newUuidEachTime();
    void givenUuidIsKept();
    void descriptionParsesAndEscapes();
    void findServiceByType();
};

void TestPltDeviceData::newUuidEachTime()
{
    // The form of a random (version 4) UUID: the third group starts with the version digit 4, the
    // fourth with 8, 9, a or b for the variant bits. Upper-case digits do not match.
    const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        // Odd rounds pass a null pointer and even ones an empty string; both have to lead to a
        // fresh UUID.
        PLT_DeviceData device("urn:x", "name", i % 2 ? nullptr : "");
        const QString uuid = QString::fromStdString(device.GetUUID());
        QVERIFY2(v4.match(uuid).hasMatch(), qPrintable(uuid));
        seen.insert(uuid);
    }
    // The set drops duplicates, so a single repeated UUID would leave 99.
    QCOMPARE(seen.size(), 100);
}

void TestPltDeviceData::givenUuidIsKept()
{
    // "1234" does not have the form of a UUID, which shows that a given value is taken over
    // unchecked.
    PLT_DeviceData device("urn:x", "name", "1234");
    QCOMPARE(QString::fromStdString(device.GetUUID()), QStringLiteral("1234"));
}

void TestPltDeviceData::descriptionParsesAndEscapes()
{
    // Holds characters that XML needs escaped and others outside ASCII, so both escaping and UTF-8
    // must survive the round trip.
    const QString name = QString::fromUtf8("Tom & \"Jerry\" <b> 客厅");
    PLT_MediaRenderer renderer(name.toUtf8().constData());
    // The services have to be set up before the description is asked for, or it would have none to
    // list.
    renderer.SetupServices(renderer);
    QXmlStreamReader reader(QByteArray::fromStdString(renderer.GetDescription()));
    QStringList services;
    QString friendly;
    QString udn;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("friendlyName"))
            friendly = reader.readElementText();
        else if (reader.name() == QLatin1String("UDN"))
            udn = reader.readElementText();
        else if (reader.name() == QLatin1String("serviceType"))
            services << reader.readElementText();
    }
    // atEnd() is also true after a parse error, so this tells a complete document from one that
    // broke off, say at a bare &.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(friendly, name);
    QCOMPARE(udn, QStringLiteral("uuid:") + QString::fromStdString(renderer.GetUUID()));
    // Compares the order as well as the types.
    QCOMPARE(services, (QStringList{QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1"),
                                    QStringLiteral("urn:schemas-upnp-org:service:ConnectionManager:1"),
                                    QStringLiteral("urn:schemas-upnp-org:service:RenderingControl:1")}));
}

void TestPltDeviceData::findServiceByType()
{
    PLT_MediaRenderer renderer("r");
    PLT_Service* service = nullptr;
    // Before SetupServices() the renderer has no services to find.
    QCOMPARE(renderer.FindServiceByType("urn:schemas-upnp-org:service:AVTransport:1", service),
             NPT_ERROR_NO_SUCH_ITEM);
    renderer.SetupServices(renderer);
    renderer.SetupServices(renderer); // once only
    // A second setup that added them again would give 6.
    QCOMPARE(renderer.GetServices().size(), std::size_t(3));
    QCOMPARE(renderer.FindServiceByType("urn:schemas-upnp-org:service:AVTransport:1", service), NPT_SUCCESS);
    QCOMPARE(QString(service->GetServiceID()), QStringLiteral("urn:upnp-org:serviceId:AVTransport"));
    // The version is part of the match: version 1 is there, but asking for 2 finds nothing.
    QCOMPARE(renderer.FindServiceByType("urn:schemas-upnp-org:service:AVTransport:2", service),
             NPT_ERROR_NO_SUCH_ITEM);
}

QTEST_GUILESS_MAIN(TestPltDeviceData)
#include "tst_plt_devicedata.moc"
