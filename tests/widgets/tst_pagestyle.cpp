/*
 * Tests that a style sheet file found relative to the current folder is applied to a widget, and
 * that a missing file changes nothing. Qt Test runs init and cleanup around each case, so neither
 * sees the other's files.
 */
#include "common/pagestyle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// The style sheet is looked up beside the program: each case runs in a
// scratch folder of its own.
class TestPageStyle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void appliesTheFile();
    void missingFileKeepsWidgetAsIs();

private:
    QString startDir;
    QScopedPointer<QTemporaryDir> scratch;
};

void TestPageStyle::init()
{
    startDir = QDir::currentPath();
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    QVERIFY(QDir::setCurrent(scratch->path()));
}

void TestPageStyle::cleanup()
{
    // Leave the scratch folder before deleting it, since some systems refuse to remove a process's
    // current folder.
    QDir::setCurrent(startDir);
    scratch.reset();
}

void TestPageStyle::appliesTheFile()
{
    // QFile::open can create a file but not its parent folder.
    QVERIFY(QDir().mkpath(QStringLiteral("images")));
    QFile file(QString::fromLatin1(PageStyle::kFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QLabel { color: white; }");
    // Closing flushes the buffered text, so apply reads the whole sheet.
    file.close();

    QWidget widget;
    QVERIFY(PageStyle::apply(&widget));
    QCOMPARE(widget.styleSheet(), QStringLiteral("QLabel { color: white; }"));
}

void TestPageStyle::missingFileKeepsWidgetAsIs()
{
    QWidget widget;
    widget.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    QVERIFY(!PageStyle::apply(&widget));
    QCOMPARE(widget.styleSheet(), QStringLiteral("QWidget { color: red; }"));
}

QTEST_MAIN(TestPageStyle)
#include "tst_pagestyle.moc"
