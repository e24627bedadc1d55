/*
 * Decides which cached client files can be used for a host and takes in the ones that have to be
 * delivered again. Cached copies go through verifiedBytes(), which both staleFiles() and report()
 * rely on, so a file counts only while it matches its manifest entry. A delivery runs open(), then
 * write() for each piece, then finish(), which checks the hash that was built up while the pieces
 * arrived.
 */
#include "terminal/bundle_cache.h"

#include <cstring>

#include "platform/version/version.h"
#include "terminal/verified_file.h"

namespace dm::term {

namespace fs = std::filesystem;

// Works byte by byte, so a multi-byte character becomes several underscores. For example
// "host:7000" gives "host_7000", and ".." gives "_..".
std::string cacheFolderName(const std::string& hostKey) {
  std::string out;
  for (char c : hostKey) {
    bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  // "." and ".." would name the cache folder itself or its parent.
  if (out.empty() || out.find_first_not_of('.') == std::string::npos) out = "_" + out;
  return out;
}

BundleCache::BundleCache(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // Also tightens a folder that already existed. Errors stay in ec and are dropped, so
  // construction goes on without a usable folder.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
}

std::vector<std::string> BundleCache::staleFiles(const net::BundleManifest& manifest,
                                                 std::vector<std::string>* tampered, VerifiedFiles* current) const {
  std::vector<std::string> stale;
  for (const auto& entry : manifest.files) {
    if (auto bytes = verifiedBytes(entry)) {
      // The bytes just checked are handed on as a single piece, so the caller need not read the
      // file again.
      if (current) (*current)[entry.name] = std::make_shared<const FileBytes>(FileBytes{std::move(*bytes)});
      continue;
    }
    stale.push_back(entry.name);
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link still counts as present and is
    // listed.
    if (tampered && fs::exists(fs::symlink_status(pathOf(entry.name), ec))) tampered->push_back(entry.name);
  }
  return stale;
}

std::optional<net::Bytes> BundleCache::verifiedBytes(const net::ManifestEntry& entry) const {
  std::string error;
  return readVerifiedFile(pathOf(entry.name).string(), entry, error);
}

namespace {

std::string versionString(const std::vector<std::uint8_t>& block, const std::string& translation, const char* name) {
  const void* value = nullptr;
  std::uint32_t length = 0;
  std::string path = "\\StringFileInfo\\" + translation + "\\" + name;
  if (!ver::VerQueryValue(block.data(), path.c_str(), &value, &length) || !value) return {};
  // The value may or may not end in a null within its length; strnlen stops at whichever comes
  // first.
  return std::string(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
}

// The version record and strings of a module file, as the host's check reads them.
void describeModule(const fs::path& module, net::CacheReport& report) {
  std::uint32_t size = ver::GetFileVersionInfoSize(module.c_str(), nullptr);
  if (size == 0) return;
  std::vector<std::uint8_t> block(size);
  if (!ver::GetFileVersionInfo(module.c_str(), 0, size, block.data())) return;
  const void* value = nullptr;
  std::uint32_t length = 0;
  // The root block is copied only at the exact size of the fixed record; otherwise fixedInfo stays
  // as it was.
  if (ver::VerQueryValue(block.data(), "\\", &value, &length) && length == sizeof(ver::VS_FIXEDFILEINFO)) {
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    report.fixedInfo.assign(bytes, bytes + length);
  }
  std::string translation = "040904E4";
  if (ver::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    const auto* t = static_cast<const std::uint8_t*>(value);
    // Eight hex digits and the terminator. Each half is a little-endian 16-bit number: bytes 09 04
    // E4 04 give "040904E4", the same form as the default above.
    char text[9];
    std::snprintf(text, sizeof text, "%04X%04X", t[0] | t[1] << 8, t[2] | t[3] << 8);
    translation = text;
  }
  report.companyName = versionString(block, translation, "CompanyName");
  report.internalName = versionString(block, translation, "InternalName");
  report.fileVersion = versionString(block, translation, "FileVersion");
  report.fileDescription = versionString(block, translation, "FileDescription");
}

}  // namespace

net::CacheReport BundleCache::report(const net::BundleManifest& manifest) const {
  net::CacheReport report;
  for (const auto& entry : manifest.files) {
    if (!verifiedBytes(entry)) continue;
    report.files.push_back({entry.name, entry.sha256});
    if (entry.name == net::kBundleFiles[0]) describeModule(pathOf(entry.name), report);
  }
  return report;
}

std::unique_ptr<IncomingFile> IncomingFile::open(const net::BundleManifest& manifest, const std::string& name,
                                                 std::uint32_t size, FileHashers& hashers, std::string& error) {
  // The name has to pass the bundle check before the manifest is searched, and a miss in either
  // ends in the same refusal.
  const net::ManifestEntry* entry = net::isBundleFileName(name) ? manifest.find(name) : nullptr;
  if (!entry) {
    error = "the host delivered a file named '" + name.substr(0, 60) + "', which is not a client file: refused";
    return nullptr;
  }
  if (entry->size != size) {
    error = "the host announced " + name + " with " + std::to_string(size) + " bytes, the signed manifest says " +
            std::to_string(entry->size) + ": refused";
    return nullptr;
  }
  std::unique_ptr<IncomingFile> file(new IncomingFile);
  file->name_ = name;
  file->size_ = size;
  file->expected_ = entry->sha256;
  file->hash_ = hashers.start();
  return file;
}

bool IncomingFile::write(net::Bytes bytes, std::string& error) {
  // received_ never exceeds size_, so this unsigned subtraction cannot wrap. With 100 bytes
  // announced and 90 received, a piece of 11 is refused and nothing of it is kept.
  if (bytes.size() > size_ - received_) {
    error = "the host sent more of " + name_ + " than the " + std::to_string(size_) + " bytes it announced: refused";
    return false;
  }
  received_ += static_cast<std::uint32_t>(bytes.size());
  if (bytes.empty()) return true;
  // Moving the piece in keeps its bytes where they are, so the hasher can read them there.
  pieces_.push_back(std::move(bytes));
  // The hasher gets a view of the stored piece, not of the parameter, so the piece has to be in
  // pieces_ first.
  hash_->add(pieces_.back());
  return true;
}

std::shared_ptr<const FileBytes> IncomingFile::finish(const net::Sha256& hostHash, std::string& error) {
  // Waits for the queued pieces, so no thread is still reading them when they are moved out below.
  const net::Sha256 got = hash_->digest();
  // The size test catches a delivery that ended early; write() has already refused one that runs
  // over.
  if (received_ != size_ || got != expected_) {
    error = badFileLine(name_);
    return nullptr;
  }
  if (hostHash != got) {
    error = "the host's hash of " + name_ + " differs from the bytes it sent: refused";
    return nullptr;
  }
  // Leaves pieces_ moved from, so the bytes can be handed out only once.
  return std::make_shared<const FileBytes>(std::move(pieces_));
}

}  // namespace dm::term
