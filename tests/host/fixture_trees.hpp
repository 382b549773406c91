// Machines written as trees of files, laid out as the kernel documents its
// sysfs and procfs: a PC and an ARM media player, for --device host --root.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edid_bytes.hpp"

namespace host_test {

// Builds a machine's files below a root directory the caller has made and still owns; nothing here
// deletes the root. Paths are joined by plain string concatenation, so a machine path must start
// with "/": root "/tmp/x" and "/proc/stat" give "/tmp/x/proc/stat".
class FixtureTree {
public:
    explicit FixtureTree(std::string root) : root_(std::move(root)) {}
    const std::string& root() const noexcept { return root_; }

    // Creates missing parent directories and truncates an existing file, so a test can write a
    // whole machine and then replace single files.
    void file(const std::string& machinePath, const std::string& content) const {
        const std::filesystem::path p = root_ + machinePath;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    }
    // Goes through a string built from both ends of the bytes, so zero bytes inside an EDID or a
    // log page are kept.
    void file(const std::string& machinePath, const Bytes& bytes) const {
        file(machinePath, std::string(bytes.begin(), bytes.end()));
    }
    void directory(const std::string& machinePath) const { std::filesystem::create_directories(root_ + machinePath); }
    // The target is stored as given, without the root in front, so the link may point outside the
    // tree or at nothing. Creating it throws if the path already exists.
    void link(const std::string& machinePath, const std::string& target) const {
        const std::filesystem::path p = root_ + machinePath;
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::create_symlink(target, p);
    }
    // Takes a file or a whole directory, and a missing path is no error. A test calls it before
    // putting another kind of node at the same path.
    void remove(const std::string& machinePath) const { std::filesystem::remove_all(root_ + machinePath); }

private:
    std::string root_;
};

// A worn NVMe drive's health log page: 12 % used, 97 % spare, 3 media errors.
inline Bytes pcHealthLog() {
    Bytes page(512, 0);
    page[0] = 0x00;
    // Multi-byte fields are little-endian: 0x3C and 0x01 make 0x013C = 316.
    page[1] = 0x3C;
    page[2] = 0x01;  // 316 K
    page[3] = 97;
    page[4] = 10;
    // 0x40, 0x42, 0x0F read from the low byte up are 0x0F4240 = 1,000,000; below, 0x10 and 0x27
    // are 0x2710 = 10,000.
    page[5] = 12;
    page[48] = 0x40;
    page[49] = 0x42;
    page[50] = 0x0F;
    page[128] = 0x10;
    page[129] = 0x27;
    page[144] = 42;
    page[160] = 3;
    return page;
}

// The tests compare reports with these exact values, so a change here needs the same change in
// their expectations.
inline void writePc(const FixtureTree& t) {
    t.file("/proc/sys/kernel/hostname", "workstation\n");
    t.file("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    t.file("/proc/sys/kernel/arch", "x86_64\n");
    t.file("/proc/sys/kernel/random/boot_id", "5b1c7e2a-9f3d-4c8e-b6a1-2d4f8e0c9a17\n");
    t.file("/proc/stat", "cpu  10 0 10 1000 0 0 0 0 0 0\nintr 0\nctxt 100\nbtime 1766300000\nprocesses 42\n");
    t.file("/proc/mounts", "sysfs /sys sysfs rw 0 0\n/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n");
    t.file("/etc/os-release",
           "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
           "VERSION_ID=\"12\"\nID=debian\n");
    t.link("/etc/localtime", "/usr/share/zoneinfo/Europe/Berlin");
    const std::string dmi = "/sys/class/dmi/id/";
    t.file(dmi + "product_name", "QX-Station 7\n");
    t.file(dmi + "product_version", "Rev 2\n");
    t.file(dmi + "sys_vendor", "Quillon Systems\n");
    t.file(dmi + "product_serial", "PC7Q2K9LX\n");
    t.file(dmi + "board_name", "QX-Board Z7\n");
    t.file(dmi + "board_serial", "MB4410ZQ778\n");
    // Counted in 512-byte sectors: 1000215216 * 512 = 512110190592 bytes. The partition directory
    // below ties the root mount's nvme0n1p2 to this drive.
    t.file("/sys/block/nvme0n1/size", "1000215216\n");
    t.directory("/sys/block/nvme0n1/nvme0n1p2");
    // The padding is deliberate input: the report is expected to hold the serial without the
    // trailing spaces.
    t.file("/sys/class/nvme/nvme0/serial", "S4EWNX0R123456      \n");
    t.file("/sys/class/nvme/nvme0/model", "QX NVMe 512GB\n");
    t.file("/sys/class/nvme/nvme0/firmware_rev", "2B2QEXM7\n");
    t.file("/dev/nvme0.health-log", pcHealthLog());
    t.file("/sys/class/hwmon/hwmon0/name", "coretemp\n");
    // hwmon temperatures are in thousandths of a degree, so 45000 is 45.0 and the drive's 38850 is
    // 38.85.
    t.file("/sys/class/hwmon/hwmon0/temp1_input", "45000\n");
    t.file("/sys/class/hwmon/hwmon0/temp1_label", "Package id 0\n");
    t.file("/sys/class/hwmon/hwmon0/temp2_input", "41000\n");
    t.file("/sys/class/hwmon/hwmon0/temp2_label", "Core 0\n");
    t.file("/sys/class/hwmon/hwmon1/name", "nvme\n");
    t.file("/sys/class/hwmon/hwmon1/temp1_input", "38850\n");
    t.file("/sys/class/hwmon/hwmon1/temp1_label", "Composite\n");
    t.file("/sys/class/hwmon/hwmon2/name", "nct6775\n");
    t.file("/sys/class/hwmon/hwmon2/fan1_input", "1200\n");
    t.file("/sys/class/hwmon/hwmon2/fan2_input", "850\n");
    // This connector comes first by name but has no display, so the display report has to come
    // from the HDMI one.
    t.file("/sys/class/drm/card0-DP-1/status", "disconnected\n");
    t.file("/sys/class/drm/card0-DP-1/edid", "");
    t.file("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    t.file("/sys/class/drm/card0-HDMI-A-1/edid", makeEdid());
    t.file("/sys/class/net/lo/address", "00:00:00:00:00:00\n");
    t.directory("/sys/class/net/wlp3s0/wireless");
    t.file("/sys/class/net/wlp3s0/address", "a4:83:e7:2c:51:9d\n");
    t.file("/sys/class/bluetooth/hci0/address", "a4:83:e7:2c:51:9e\n");
    t.file("/proc/asound/cards",
           " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
           "                      HDA Intel PCH at 0xf7f10000 irq 32\n");
}

// Covers the other sources of the same answers: device-tree strings in place of DMI, /etc/timezone
// in place of the localtime link, eMMC registers in place of an NVMe log. It has no hwmon, network
// or sound files, so those parts are reported as not present.
inline void writeMediaPlayer(const FixtureTree& t) {
    t.file("/proc/sys/kernel/hostname", "livingroom\n");
    t.file("/proc/sys/kernel/osrelease", "5.15.92-media\n");
    t.file("/proc/sys/kernel/arch", "aarch64\n");
    t.file("/proc/sys/kernel/random/boot_id", "c3d2e1f0-1a2b-4c3d-8e9f-0a1b2c3d4e5f\n");
    t.file("/proc/stat", "cpu  1 0 1 100 0 0 0 0 0 0\nbtime 1766200000\n");
    t.file("/proc/mounts", "/dev/mmcblk0p2 / ext4 ro 0 0\n");
    t.file("/etc/os-release", "NAME=\"Media OS\"\nVERSION_ID=3.1\n");
    t.file("/etc/timezone", "Europe/Lisbon\n");
    // The length is passed so that the closing zero byte, which device-tree strings carry, reaches
    // the file: 21 characters plus 1 is 22.
    t.file("/proc/device-tree/model", std::string("Quillon MediaStick 4K\0", 22));
    t.file("/proc/device-tree/serial-number", std::string("MS0004217\0", 10));
    t.file("/sys/block/mmcblk0/size", "30535680\n");
    t.directory("/sys/block/mmcblk0/mmcblk0p2");
    t.file("/sys/block/mmcblk0/device/serial", "0x3a1b2c4d\n");
    t.file("/sys/block/mmcblk0/device/name", "AJTD4R\n");
    t.file("/sys/block/mmcblk0/device/life_time", "0x02 0x03\n");
    t.file("/sys/block/mmcblk0/device/pre_eol_info", "0x01\n");
    // A second, tiny block device of 8192 sectors (4 MiB), which must not be taken for the main
    // drive.
    t.file("/sys/block/mmcblk0boot0/size", "8192\n");
    t.file("/sys/class/thermal/thermal_zone0/type", "cpu-thermal\n");
    t.file("/sys/class/thermal/thermal_zone0/temp", "52300\n");
    t.file("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    t.file("/sys/class/drm/card0-HDMI-A-1/edid", makeEdid(loungeTvFields()));
}

}  // namespace host_test
