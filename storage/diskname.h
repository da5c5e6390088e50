#pragma once

#include <QString>

// Kernel names of the box's disks: a disk is "sd" and one lower-case letter
// (sda), a partition adds its number (sda1). Names from kernel events, from
// the board's disk lists and from the pages reach a command only after one
// of these checks.
class DiskName
{
public:
    DiskName() = delete;

    static bool isDisk(const QString& name);
    static bool isPartition(const QString& name);
    static bool isDiskOrPartition(const QString& name);
    // The disk a device name belongs to: its first three characters (sdb1
    // belongs to sdb).
    static QString diskOf(const QString& device);
};
