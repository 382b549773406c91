/*
 * Builds a simulated device from what a Linux machine, or a folder laid out like one, says about
 * itself in procfs, sysfs and /etc. A Builder reads through one Tree and writes answers, members
 * and registry entries into a sim::Device. Its storage step also picks the drive whose health data
 * healthBuffer() fetches later, through a callback on the registry entry. loadHostDevice() returns
 * the filled device, while captureHost() runs the same builder on a scratch device and copies the
 * paths the Tree recorded into a new folder. What the builder touches therefore decides what a
 * capture holds.
 */
#include "platform/host/host_device.hpp"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cmath>
#include <filesystem>

#include "platform/host/edid.hpp"
#include "platform/host/emmc_health.hpp"
#include "platform/host/health_counters.hpp"
#include "platform/host/nvme_device.hpp"
#include "platform/host/nvme_health.hpp"
#include "platform/host/os_release.hpp"
#include "platform/host/sensor_keys.hpp"
#include "platform/host/storage_driver.hpp"
#include "platform/host/text_values.hpp"
#include "platform/host/tree.hpp"
#include "platform/new_folder.hpp"
#include "platform/sim/drivers/thermal_driver.hpp"

namespace host {
namespace {

// The registry classes the reporters and the storage library look for.
constexpr const char* kStorageControllerClass = "ZorvaEmbeddedNVMeController";
constexpr const char* kThermalClass = "ZorvaPMPThermal";
constexpr const char* kAudioClass = "ZorvaEmbeddedAudio";
constexpr const char* kAVServiceClass = "IOAVService";
// The few procfs files that are not one-line attributes may be longer than a
// page (a machine with many mounts or CPUs); none is larger than this.
constexpr std::size_t kLargestRead = 1 << 20;

// substr() cuts the length to what is there, so a text shorter than the prefix compares unequal
// and nothing is read past its end.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    out += '/';
    out += name;
    return out;
}

// The drive that holds the flash health: an NVMe controller or an eMMC card.
struct StorageChoice {
    enum class Kind { none, nvme, emmc } kind = Kind::none;
    std::string name;  // "nvme0", "mmcblk0"
};

// Takes the tree and the choice, not a Builder: loadHostDevice() drops its builder as soon as
// run() returns, while the storage driver may call this much later.
std::optional<std::string> healthBuffer(const Tree& tree, const StorageChoice& chosen);

// The one line for a health log page this user may not read, and how to get it.
std::string noPermissionText(const std::string& why, const std::string& node) {
    return std::string(kNoPermissionToReadHealthLog) + " (" + why + "); run as root, or grant this user access to " +
           node;
}

// Fills one device in a single run(). The device is held by reference and must outlive the
// builder; the tree is shared, because the storage callback keeps its own copy of the pointer
// after the builder is gone.
class Builder {
public:
    Builder(sim::Device& device, std::shared_ptr<Tree> tree) : device_(device), treeOwner_(tree), tree_(*tree) {}

    void run() {
        system();
        storage();
        display();
        temperatures();
        fan();
        wireless();
        bluetooth();
        audio();
        board();
    }

    // Settled by storage(), so it has a meaning only after run(). Kind::none then says that
    // neither an NVMe controller nor an eMMC card was found.
    StorageChoice chosen;

private:
    // Empty text counts as no text: the key stays unset and does not answer with an empty string.
    // Callers can thus pass an attribute straight in without testing it.
    void answer(std::string_view key, const std::optional<std::string>& text) {
        if (text && !text->empty()) device_.setAnswer(key, pv::String(*text));
    }
    // The ids are the builder's own, each parent added before its children, so
    // the registry has no reason to refuse one.
    void addEntry(sim::EntryDescriptor entry) { static_cast<void>(device_.registry().addEntry(std::move(entry))); }

    void system();
    void storage();
    void display();
    void temperatures();
    void fan();
    void wireless();
    void bluetooth();
    void audio();
    void board();

    std::optional<std::string> rootBlockDevice() const;
    std::optional<std::uint64_t> diskBytesOf(const std::string& blockDevice) const;

    sim::Device& device_;
    // Keeps the object behind tree_ alive, and is the pointer that storage() copies into the
    // driver's callback.
    std::shared_ptr<Tree> treeOwner_;
    Tree& tree_;
};

// ---------------------------------------------------------------------------
// System identity.

std::optional<std::string> zoneFromLink(const std::string& target) {
    const std::string_view marker = "zoneinfo/";
    const std::size_t at = target.find(marker);
    // A target of "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris". One without the marker,
    // or with nothing after it, gives none, which sends system() on to /etc/timezone.
    if (at == std::string::npos || at + marker.size() >= target.size()) return std::nullopt;
    return target.substr(at + marker.size());
}

void Builder::system() {
    const auto hostName = tree_.attribute("/proc/sys/kernel/hostname");
    answer("UserAssignedDeviceName", hostName);
    device_.name = hostName ? "Host " + *hostName : "Host";

    const auto product = tree_.attribute("/sys/class/dmi/id/product_name");
    // The product name alone decides where the identity comes from. Once DMI gives one, the device
    // tree is not consulted, even for a DMI field that turns out to be missing.
    if (product) {
        answer("ProductType", product);
        answer("ModelNumber", tree_.attribute("/sys/class/dmi/id/product_version"));
        const auto vendor = tree_.attribute("/sys/class/dmi/id/sys_vendor");
        answer("DeviceName", vendor);
        answer("marketing-name", vendor ? *vendor + " " + *product : *product);
        answer("SerialNumber", tree_.attribute("/sys/class/dmi/id/product_serial"));
    } else {
        // Boards without DMI describe themselves in the device tree.
        const auto model = tree_.attribute("/proc/device-tree/model");
        answer("ProductType", model);
        answer("marketing-name", model);
        answer("SerialNumber", tree_.attribute("/proc/device-tree/serial-number"));
    }

    const auto release = tree_.attribute("/proc/sys/kernel/osrelease");
    answer("BuildVersion", release);
    std::optional<std::string> version;
    if (const auto text = tree_.read("/etc/os-release")) {
        const auto fields = parseOsRelease(*text);
        // The first of these fields that is present and not empty wins, so the order matters:
        // VERSION_ID is the short form, and a distribution without numbered releases may have
        // nothing but BUILD_ID.
        for (const char* key : {"VERSION_ID", "VERSION", "BUILD_ID"}) {
            if (const auto found = fields.find(key); found != fields.end() && !found->second.empty()) {
                version = found->second;
                break;
            }
        }
        if (const auto name = fields.find("PRETTY_NAME"); name != fields.end()) answer("ProductName", name->second);
    }
    answer("ProductVersion", version);
    // Without a version neither member is set, and the kernel release then appears only as the
    // BuildVersion answer.
    if (version) {
        device_.setMember("deviceInfo", pv::Dictionary({{"systemVersion", pv::String(*version)}}));
        pv::Value record = pv::Dictionary({{"ProductVersion", pv::String(*version)}});
        if (release) record.set("ProductBuildVersion", pv::String(*release));
        device_.setMember("installedVersion", record);
    }

    std::optional<std::string> arch = tree_.attribute("/proc/sys/kernel/arch");
    // uname() describes the machine this program runs on. For a tree that is not this machine's
    // root it would report the reader's processor in place of the recorded one, so there the
    // answer stays unset.
    if (!arch && tree_.isMachineRoot()) {
        struct utsname names {};
        if (::uname(&names) == 0) arch = std::string(names.machine);
    }
    answer("CPUArchitecture", arch);

    if (const auto bootId = tree_.attribute("/proc/sys/kernel/random/boot_id")) {
        device_.setKernelSetting("kern.bootsessionuuid", pv::String(*bootId));
    }
    if (const auto stat = tree_.read("/proc/stat", kLargestRead)) {
        // The newline in the pattern ties "btime" to the start of a line. The pattern is 7
        // characters long, so at + 7 is the first digit, and the search for the end starts at at +
        // 1 to step over that first newline. If no newline follows the number, end is npos and
        // substr() stops at the end of the text.
        const std::size_t at = stat->find("\nbtime ");
        if (at != std::string::npos) {
            const std::size_t end = stat->find('\n', at + 1);
            const auto seconds = parseInteger(std::string_view(*stat).substr(at + 7, end - (at + 7)));
            if (seconds && *seconds > 0) {
                device_.setBootTime(static_cast<double>(*seconds));
            } else {
                tree_.malformed("/proc/stat", "the btime line is not a number of seconds");
            }
        }
    }
    std::optional<std::string> zone;
    if (const auto target = tree_.linkTarget("/etc/localtime")) zone = zoneFromLink(*target);
    if (!zone) zone = tree_.attribute("/etc/timezone");
    if (zone) device_.setTimeZone(*zone);
}

// ---------------------------------------------------------------------------
// Storage.

std::optional<std::string> Builder::rootBlockDevice() const {
    const auto mounts = tree_.read("/proc/mounts", kLargestRead);
    if (!mounts) return std::nullopt;
    std::optional<std::string> device;
    std::string_view rest = *mounts;
    // Takes one line per turn. On a last line without a newline, substr(0, npos) is the whole
    // remainder and rest becomes empty, which ends the loop.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const auto fields = words(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The last mount of "/" is the one in force.
        if (fields.size() >= 2 && fields[1] == "/" && startsWith(fields[0], "/dev/")) {
            // Drops the five characters of "/dev/", so "/dev/nvme0n1p2" becomes "nvme0n1p2", the
            // form that the names under /sys/block can be compared with.
            device = std::string(fields[0].substr(5));
        }
    }
    return device;
}

// The whole disk that holds a block device (a partition's disk, or itself).
std::optional<std::uint64_t> Builder::diskBytesOf(const std::string& blockDevice) const {
    for (const std::string& disk : tree_.list("/sys/block")) {
        // sysfs keeps a partition's folder inside its disk's. For "nvme0n1p2" the folder
        // /sys/block/nvme0n1/nvme0n1p2 exists, so the size read is that of the whole nvme0n1.
        if (disk == blockDevice || tree_.exists("/sys/block/" + disk + "/" + blockDevice)) {
            const auto sectors = tree_.integer("/sys/block/" + disk + "/size");
            // A negative count must go before the cast turns it into a huge one, and a count above
            // UINT64_MAX >> 9 would lose its top bits in the shift. A count of 2048 sectors gives
            // 2048 << 9 = 1048576 bytes.
            if (!sectors || *sectors < 0 || static_cast<std::uint64_t>(*sectors) > (UINT64_MAX >> 9))
                return std::nullopt;
            return static_cast<std::uint64_t>(*sectors) << 9;  // the kernel counts 512-byte sectors
        }
    }
    return std::nullopt;
}

// Works in three stages: the file system's sizes, the choice of a drive, and the registry entry
// for that drive. The sizes are stored first, so they remain when no drive is found and the method
// returns early.
void Builder::storage() {
    // "/" of the machine is the tree's root.
    struct statvfs st {};
    if (::statvfs(tree_.root().c_str(), &st) == 0) {
        // statvfs() counts f_blocks and f_bavail in units of f_frsize; f_bsize stands in only
        // where f_frsize is zero. With a unit of 4096, 1000 available blocks are 4096000 bytes.
        const std::uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
        device_.setMember(
            "fileSystem",
            pv::Dictionary({{"/", pv::Dictionary({{"blocks", pv::U64(st.f_blocks)}, {"blockSize", pv::U64(unit)}})}}));
        pv::Value usage = pv::Dictionary({{"amountDataAvailable", pv::U64(st.f_bavail * unit)},
                                          {"totalDataAvailable", pv::U64(st.f_blocks * unit)}});
        const auto rootDevice = rootBlockDevice();
        if (const auto bytes = rootDevice ? diskBytesOf(*rootDevice) : std::nullopt) {
            // Left out when the root device or its size is unknown. The later step looks for
            // exactly this gap before it fills in the capacity of the chosen drive.
            usage.set("totalDiskCapacity", pv::U64(*bytes));
        }
        device_.setAnswer("DiskUsage", usage);
    }

    // The drive that holds "/" when it is one with health data, else the
    // first NVMe controller, else the first eMMC card.
    const auto rootDevice = rootBlockDevice().value_or("");
    const auto nvme = tree_.list("/sys/class/nvme");
    std::vector<std::string> emmc;
    for (const std::string& disk : tree_.list("/sys/block")) {
        // A card's boot and RPMB areas show up as block devices of their own, such as
        // mmcblk0boot0. They are parts of a card already in the list and must not be chosen as
        // drives.
        if (startsWith(disk, "mmcblk") && disk.find("boot") == std::string::npos &&
            disk.find("rpmb") == std::string::npos) {
            emmc.push_back(disk);
        }
    }
    for (const std::string& controller : nvme) {
        // The added "n" ends the controller's number: without it "nvme1" would also match a root
        // on "nvme10n1". The namespace and partition that follow do not matter here.
        if (startsWith(rootDevice, controller + "n")) chosen = {StorageChoice::Kind::nvme, controller};
    }
    for (const std::string& card : emmc) {
        if (startsWith(rootDevice, card)) chosen = {StorageChoice::Kind::emmc, card};
    }
    // An empty root name matches no prefix in the loops above, so a machine whose root device is
    // unknown gets its drive from these two fallbacks.
    if (chosen.kind == StorageChoice::Kind::none && !nvme.empty()) chosen = {StorageChoice::Kind::nvme, nvme.front()};
    if (chosen.kind == StorageChoice::Kind::none && !emmc.empty()) chosen = {StorageChoice::Kind::emmc, emmc.front()};
    if (chosen.kind == StorageChoice::Kind::none) return;

    // A root that names no block device ("/dev/root", an overlay) is on the
    // drive chosen, as far as anyone can tell: its disk is the capacity.
    pv::Value usage = device_.platform()->answers->copyAnswer("DiskUsage");
    // The answer is no dictionary when statvfs() failed, and then there is nothing to add to. A
    // capacity already found through the root device is kept.
    if (usage.isDictionary() && !usage.contains("totalDiskCapacity")) {
        for (const std::string& disk : tree_.list("/sys/block")) {
            const bool ofDrive =
                chosen.kind == StorageChoice::Kind::nvme ? startsWith(disk, chosen.name + "n") : disk == chosen.name;
            if (!ofDrive) continue;
            // Changes a local copy, which is why the answer is set again below. Only the first
            // matching disk is tried: if its size cannot be read, the search still ends and the
            // answer goes back unchanged.
            if (const auto bytes = diskBytesOf(disk)) usage.set("totalDiskCapacity", pv::U64(*bytes));
            device_.setAnswer("DiskUsage", usage);
            break;
        }
    }

    // Both kinds of drive end up with the same three property names, so a reader of the entry need
    // not know the kind. An eMMC card keeps its model in "name" and its firmware revision in
    // "fwrev".
    pv::Value properties = pv::Dictionary();
    std::string node;
    if (chosen.kind == StorageChoice::Kind::nvme) {
        const std::string dir = "/sys/class/nvme/" + chosen.name;
        node = chosen.name;
        if (const auto serial = tree_.attribute(dir + "/serial")) properties.set("Serial Number", pv::String(*serial));
        if (const auto model = tree_.attribute(dir + "/model")) properties.set("Model Number", pv::String(*model));
        if (const auto fw = tree_.attribute(dir + "/firmware_rev"))
            properties.set("Firmware Revision", pv::String(*fw));
    } else {
        const std::string dir = "/sys/block/" + chosen.name + "/device";
        node = chosen.name;
        if (const auto serial = tree_.attribute(dir + "/serial")) properties.set("Serial Number", pv::String(*serial));
        if (const auto name = tree_.attribute(dir + "/name")) properties.set("Model Number", pv::String(*name));
        if (const auto fw = tree_.attribute(dir + "/fwrev")) properties.set("Firmware Revision", pv::String(*fw));
    }
    sim::EntryDescriptor entry;
    entry.id = "storage";
    entry.className = kStorageControllerClass;
    entry.name = node;
    entry.properties = properties;
    // The health data is fetched when the storage library first opens the
    // controller, so a report that never asks for it never needs privilege.
    entry.driver =
        std::make_shared<StorageDriver>([tree = treeOwner_, drive = chosen] { return healthBuffer(*tree, drive); });
    addEntry(std::move(entry));
}

// The counter buffer of the chosen drive, or none (reported).
std::optional<std::string> healthBuffer(const Tree& tree_, const StorageChoice& chosen) {
    // The buffer is binary and may hold zero bytes, so the string is built from both ends of the
    // range and its length says where the data stops.
    const auto asString = [](const std::vector<std::uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    if (chosen.kind == StorageChoice::Kind::emmc) {
        const std::string dir = "/sys/block/" + chosen.name + "/device";
        EmmcHealth health;
        // Stays false when neither file gives a usable value, for instance when life_time is "0x00
        // 0x00" and pre_eol_info is missing. A normal pre_eol_info does set it, although
        // encodeEmmcHealth() writes no record for that state.
        bool any = false;
        if (const auto text = tree_.attribute(dir + "/life_time")) {
            if (const diag::Result<EmmcLifeTime> lifeTime = parseEmmcLifeTime(*text)) {
                health.lifeTime = *lifeTime;
                any = any || health.lifeTime.typeA || health.lifeTime.typeB;
            } else {
                tree_.malformed(dir + "/life_time", lifeTime.status().message());
            }
        }
        if (const auto text = tree_.attribute(dir + "/pre_eol_info")) {
            if (const diag::Result<PreEolState> state = parsePreEolInfo(*text)) {
                health.preEol = *state;
                any = true;
            } else {
                tree_.malformed(dir + "/pre_eol_info", state.status().message());
            }
        }
        if (!any) return std::nullopt;
        return asString(encodeEmmcHealth(health));
    }
    // captureHost() also calls this when no drive was chosen; that case ends here, before a path
    // is built from an empty name.
    if (chosen.kind != StorageChoice::Kind::nvme) return std::nullopt;
    std::vector<std::uint8_t> page;
    std::string source;
    // On the running machine the log page comes from the device node. In another tree it is a
    // plain file under the name from healthLogFileOf(), which is where captureHost() puts it.
    if (tree_.isMachineRoot()) {
        source = "/dev/" + chosen.name;
        diag::Result<std::vector<std::uint8_t>> read = readNvmeHealthLogFromDevice(source);
        if (!read) {
            const diag::Status why = read.status();
            if (why.reason() == diag::Reason::PermissionDenied) {
                tree_.denied(source, noPermissionText(why.message(), source));
            } else {
                tree_.malformed(source, "cannot read the NVMe health log: " + why.message());
            }
            return std::nullopt;
        }
        page = std::move(*read);
    } else {
        source = healthLogFileOf(chosen.name);
        const diag::Result<std::string> bytes = tree_.read(source, kNvmeHealthLogSize);
        if (!bytes) {
            // The tree's file stands for the device node: one this user may
            // not read is the same case as the node's.
            if (bytes.reason() == diag::Reason::PermissionDenied) {
                tree_.denied(source, noPermissionText(bytes.status().message(), tree_.path(source)));
            }
            // A file too large was reported by the read; a missing one is no health data.
            return std::nullopt;
        }
        page.assign(bytes->begin(), bytes->end());
    }
    // Pages from both sources meet here, so a captured page goes through the same decoding as one
    // read from the drive, and a failure is reported against the source it came from.
    const diag::Result<NvmeHealth> decoded = decodeNvmeHealthLog(page);
    if (!decoded) {
        tree_.malformed(source, decoded.status().message());
        return std::nullopt;
    }
    return asString(encodeNvmeHealth(*decoded));
}

// ---------------------------------------------------------------------------
// Display: the first connected DRM connector with a sound EDID.

void Builder::display() {
    for (const std::string& connector : tree_.list("/sys/class/drm")) {
        // Connectors carry their card's name, as in "card0-HDMI-A-1"; the hyphen tells them from
        // the card's own entry, "card0".
        if (!startsWith(connector, "card") || connector.find('-') == std::string::npos) continue;
        const std::string dir = "/sys/class/drm/" + connector;
        // The attribute is optional, and an empty optional is unequal to any text, so a connector
        // without a readable status is skipped as well.
        if (tree_.attribute(dir + "/status") != "connected") continue;
        const auto bytes = tree_.read(dir + "/edid", kMaxEdidSize);
        if (!bytes || bytes->empty()) continue;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
        const diag::Result<DecodedEdid> result = decodeEdid({data, bytes->size()});
        if (!result) {
            tree_.malformed(dir + "/edid", result.status().message());
            continue;
        }
        // A warning concerns an extension block that was left out. The fields decoded from the
        // rest still count, so the display is used, unlike one whose base block is bad.
        if (result->warning) tree_.malformed(dir + "/edid", *result->warning);
        const EdidInfo& edid = result->info;
        pv::Value properties = pv::Dictionary({{"Location", pv::String("Embedded")},
                                               {"ProductID", pv::U32(edid.productID)},
                                               {"ManufacturerPNPID", pv::String(edid.manufacturerPNPID)}});
        if (edid.monitorName) properties.set("Product", pv::String(*edid.monitorName));
        if (edid.physicalAddress) {
            const std::uint8_t address[2] = {static_cast<std::uint8_t>(*edid.physicalAddress >> 8),
                                             static_cast<std::uint8_t>(*edid.physicalAddress)};
            properties.set("Physical Address", pv::Data(std::span<const std::uint8_t>(address, 2)));
        }
        if (edid.weekOfManufacture) properties.set("WeekOfManufacture", pv::U32(*edid.weekOfManufacture));
        if (edid.yearOfManufacture) properties.set("YearOfManufacture", pv::U32(*edid.yearOfManufacture));
        sim::EntryDescriptor entry;
        entry.id = "av-service";
        entry.className = kAVServiceClass;
        entry.name = connector;
        entry.properties = properties;
        addEntry(std::move(entry));
        if (edid.preferredMode) {
            // The value under "refreshRate" is a period in seconds, not a frequency: a display
            // with 60 frames a second has about 0.0167 here. For an interlaced mode it is the time
            // of one field.
            device_.setMember("display", pv::Dictionary({{"width", pv::U64(edid.preferredMode->width)},
                                                         {"height", pv::U64(edid.preferredMode->height)},
                                                         {"refreshRate", pv::F64(edid.preferredMode->framePeriod)}}));
        }
        // The entry's id is fixed, so one display is described and the connectors after it are not
        // looked at.
        return;
    }
}

// ---------------------------------------------------------------------------
// Temperatures and the fan.

void Builder::temperatures() {
    SensorKeys keys;
    pv::Value sensors = pv::Array();
    const auto add = [&](std::string_view name, std::string_view label, const std::string& input) {
        // The value is read before a key is asked for, so a sensor that cannot be read uses up
        // none of the keys that both loops below draw from the same SensorKeys.
        const auto milli = tree_.integer(input);
        if (!milli) return;
        const auto key = keys.next(name, label);
        if (!key) return;
        // The kernel gives thousandths of a degree: 45500 becomes 45.5. Dividing as a double keeps
        // the fraction.
        sensors.append(pv::Dictionary({{"locationID", pv::I32(locationOfKey(*key))},
                                       {"celsius", pv::F64(static_cast<double>(*milli) / 1000.0)}}));
    };
    for (const std::string& zone : tree_.list("/sys/class/thermal")) {
        // The same folder also lists cooling devices, which have no temperature to read.
        if (!startsWith(zone, "thermal_zone")) continue;
        const std::string dir = "/sys/class/thermal/" + zone;
        add(tree_.attribute(dir + "/type").value_or(""), "", dir + "/temp");
    }
    for (const std::string& chip : tree_.list("/sys/class/hwmon")) {
        const std::string dir = "/sys/class/hwmon/" + chip;
        const std::string name = tree_.attribute(dir + "/name").value_or("");
        for (const std::string& file : tree_.list(dir)) {
            // The shortest name that fits, "temp1_input", has 11 characters. The length is tested
            // before the last six are cut off, since a shorter name would make the subtraction
            // wrap. The stem "temp1" then leads to the label file "temp1_label".
            if (!startsWith(file, "temp") || file.size() < 11 || file.substr(file.size() - 6) != "_input") continue;
            const std::string stem = file.substr(0, file.size() - 6);
            add(name, tree_.attribute(joinPath(dir, stem + "_label")).value_or(""), joinPath(dir, file));
        }
    }
    // Set even when no sensor was found, so that the member holds an empty list and is not
    // missing.
    device_.setMember("hid", pv::Dictionary({{"temperatureSensors", sensors}}));
}

void Builder::fan() {
    for (const std::string& chip : tree_.list("/sys/class/hwmon")) {
        const std::string dir = "/sys/class/hwmon/" + chip;
        for (const std::string& file : tree_.list(dir)) {
            // "fan1_input", with 10 characters, is the shortest name that fits; the length test
            // also keeps the subtraction after it from wrapping.
            if (!startsWith(file, "fan") || file.size() < 10 || file.substr(file.size() - 6) != "_input") continue;
            const auto rpm = tree_.integer(joinPath(dir, file));
            // A speed of zero is accepted, because a fan that stands still is still a fan. A
            // negative or unreadable one moves the search on to the next file.
            if (!rpm || *rpm < 0) continue;
            sim::ThermalConfig config;
            config.fanSpeed = static_cast<std::uint64_t>(*rpm);
            sim::EntryDescriptor entry;
            entry.id = "thermal";
            entry.className = kThermalClass;
            entry.name = chip;
            entry.driver = std::make_shared<sim::ThermalDriver>(config);
            addEntry(std::move(entry));
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Wireless, Bluetooth, audio, board.

void Builder::wireless() {
    std::int64_t count = 0;
    for (const std::string& interface : tree_.list("/sys/class/net")) {
        const std::string dir = "/sys/class/net/" + interface;
        if (!tree_.exists(dir + "/wireless") && !tree_.exists(dir + "/phy80211")) continue;
        // The address comes from the first wireless interface in the list; the later ones are only
        // counted. If that first one has no address, the answer stays unset.
        if (count++ == 0) answer("WifiAddress", tree_.attribute(dir + "/address"));
    }
    // The Wi-Fi manager is always there on the host; it may see no device.
    device_.setMember("wifi", pv::Dictionary({{"devices", pv::I64(count)}}));
}

void Builder::bluetooth() {
    for (const std::string& hci : tree_.list("/sys/class/bluetooth")) {
        // Names with a colon, such as "hci0:12", are connections of an adapter and not adapters.
        if (!startsWith(hci, "hci") || hci.find(':') != std::string::npos) continue;
        answer("BluetoothAddress", tree_.attribute("/sys/class/bluetooth/" + hci + "/address"));
        sim::EntryDescriptor entry;
        entry.id = "bluetooth";
        entry.className = "HostBluetoothController";
        entry.name = "bluetooth";
        entry.planes = {"IOService", "IODeviceTree"};
        // Device-tree names are NUL-terminated bytes.
        const std::uint8_t name[] = {'b', 'l', 'u', 'e', 't', 'o', 'o', 't', 'h', 0};
        // sizeof counts the closing zero too, so the property holds 10 bytes for the nine letters.
        entry.properties = pv::Dictionary({{"name", pv::Data(std::span<const std::uint8_t>(name, sizeof name))}});
        addEntry(std::move(entry));
        return;
    }
}

void Builder::audio() {
    const auto cards = tree_.read("/proc/asound/cards", kLargestRead);
    if (!cards) return;
    // A card is a line that starts with its number: " 0 [PCH            ]: HDA-Intel - HDA Intel PCH".
    bool found = false;
    // Stops at the first line that looks like a card. Trimming removes the padding before the
    // number, and the bracket is required as well as the digit. The text "--- no soundcards ---"
    // starts with a hyphen and so does not pass.
    for (std::string_view rest = *cards; !rest.empty() && !found;) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        found = !line.empty() && line.front() >= '0' && line.front() <= '9' && line.find('[') != std::string_view::npos;
    }
    if (!found) return;
    sim::EntryDescriptor entry;
    entry.id = "audio";
    entry.className = kAudioClass;
    entry.name = "sound";
    // The card list only shows that there is a sound card; these properties are the same whichever
    // card it is.
    entry.properties = pv::Dictionary({{"CodecUID", pv::String("Codec")}, {"Ping", pv::Bool(true)}});
    addEntry(std::move(entry));
}

void Builder::board() {
    answer("MLBSerialNumber", tree_.attribute("/sys/class/dmi/id/board_serial"));
    answer("BoardName", tree_.attribute("/sys/class/dmi/id/board_name"));
}

}  // namespace

// For "nvme0" this is "/dev/nvme0.health-log". captureHost() writes the page under this name and
// healthBuffer() reads it back, so both must go on using this one function.
std::string healthLogFileOf(const std::string& controller) { return "/dev/" + controller + ".health-log"; }

sim::ProfileResult loadHostDevice(const HostOptions& host, const sim::DeviceOptions& options) {
    auto device = std::make_unique<sim::Device>(options);
    // Error lines go to the device's log, which the tools print. The log
    // lives with the device's services, as long as the storage driver that
    // may still report through it.
    sim::LogRecorder* logs = &device->logs();
    auto tree = std::make_shared<Tree>(host.root, [logs](const std::string& line, platform::LineKind kind) {
        logs->add(sim::LogLine{"host", -1, "error", line, kind});
    });
    // The builder is a temporary and is gone after this statement. Its results are in the device,
    // and the tree lives on only through the storage entry's callback, if a drive was found.
    Builder(*device, tree).run();
    return device;
}

}  // namespace host

namespace host {

// Runs the builder to learn which paths it touches, then copies those paths. A new source read by
// the builder through the Tree therefore needs no change here, but one read past the Tree would be
// absent from the capture.
bool captureHost(const std::string& root, const std::string& dir, const HostLineSink& errors) {
    const auto fail = [&](const std::string& line) {
        if (errors) errors(line, platform::LineKind::fault);
        return false;
    };
    // The folders above the capture are made the ordinary way; everything in
    // it goes in through the safe writes, and a capture that fails takes out
    // again what it wrote.
    std::error_code ec;
    if (const auto parent = std::filesystem::path(dir).parent_path(); !parent.empty()) {
        // An error is not reported at this point: if the folder above is still missing, opening
        // the capture below is the step that fails and says so.
        std::filesystem::create_directories(parent, ec);
    }
    platform::files::NewFolder out;
    // Opened before the machine is read, so a target that cannot be used ends the call before the
    // slower work.
    if (const diag::Status opened = out.open(dir); !opened) return fail(opened.message());

    sim::Device scratch;
    auto tree = std::make_shared<Tree>(root, errors);
    Builder builder(scratch, tree);
    builder.run();
    const StorageChoice drive = builder.chosen;
    std::optional<std::vector<std::uint8_t>> nvmeLog;
    // healthBuffer() would return the encoded counters, but the capture needs the raw page, which
    // is what it decodes when the capture is loaded. A page that cannot be read costs only itself:
    // the line is reported and the capture goes on.
    if (drive.kind == StorageChoice::Kind::nvme && tree->isMachineRoot()) {
        diag::Result<std::vector<std::uint8_t>> read = readNvmeHealthLogFromDevice("/dev/" + drive.name);
        if (read) {
            nvmeLog = std::move(*read);
        } else if (errors) {
            const diag::Status why = read.status();
            errors("/dev/" + drive.name + ": the NVMe health log is not in the capture: " + why.message() +
                       (why.reason() == diag::Reason::PermissionDenied ? " (run as root to include it)" : ""),
                   platform::LineKind::fault);
        }
    } else {
        (void)healthBuffer(*tree, drive);  // reads the eMMC files or the tree's log page
    }
    // Machine paths are absolute; inside the capture they are relative.
    const auto inside = [](const std::string& machinePath) { return machinePath.substr(1); };
    // Reading again adds to the list; walk a copy.
    const std::vector<Tree::Touched> touched = tree->touched();
    // Contents are read afresh here, so a value that keeps changing may differ from the one the
    // builder saw. Folders are recreated as well as files, because the builder lists some of them
    // and tests others only for being there.
    for (const Tree::Touched& t : touched) {
        diag::Status written;
        switch (t.kind) {
            case Tree::Touched::Kind::directory: written = out.makeFolder(inside(t.path)); break;
            case Tree::Touched::Kind::link: {
                if (const auto link = tree->linkTarget(t.path)) written = out.makeLink(inside(t.path), *link);
                break;
            }
            case Tree::Touched::Kind::file: {
                // Every file the builder read passed a limit of at most this.
                if (const auto bytes = tree->read(t.path, kLargestRead))
                    written = out.writeFile(inside(t.path), *bytes);
                break;
            }
        }
        if (!written) return fail(written.message() + "; nothing of the capture was kept");
    }
    if (nvmeLog) {
        const std::string_view page(reinterpret_cast<const char*>(nvmeLog->data()), nvmeLog->size());
        if (const diag::Status written = out.writeFile(inside(healthLogFileOf(drive.name)), page); !written) {
            return fail(written.message() + "; nothing of the capture was kept");
        }
    }
    // Must stay the last step: each failure above returns before it, and that is what lets an
    // unfinished capture be taken out again.
    out.keep();
    return true;
}

}  // namespace host
