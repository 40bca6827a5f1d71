#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/updater.hpp"

namespace brinkel {

// An updater for tests: answers what the test set, delivers the scripted chunks, and can run
// a hook while a check or a download is under way (to start a second operation inside it).
class FakeUpdater final : public Updater {
public:
    UpdaterResult<std::optional<ReleaseOffer>> check_answer = std::optional<ReleaseOffer>();
    struct Chunks {
        std::vector<std::size_t> lengths;
        std::optional<std::uint64_t> total;
    } chunks;
    UpdaterResult<std::string> download_answer = std::string("package");
    UpdaterResult<void> install_answer;
    std::function<void()> during_check;
    std::function<void()> during_download;

    int checks = 0;
    std::vector<ReleaseOffer> downloaded;
    std::vector<std::string> installed;

    UpdaterResult<std::optional<ReleaseOffer>> check() override
    {
        ++checks;
        if (during_check)
            during_check();
        return check_answer;
    }

    UpdaterResult<std::string> download(ReleaseOffer const& offer, PackageChunkObserver const& on_chunk) override
    {
        downloaded.push_back(offer);
        for (auto const length : chunks.lengths)
            on_chunk(length, chunks.total);
        if (during_download)
            during_download();
        return download_answer;
    }

    UpdaterResult<void> install(std::string const& package) override
    {
        installed.push_back(package);
        return install_answer;
    }
};

} // namespace brinkel
