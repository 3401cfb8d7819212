// The frame map. Each frame of video 1 is matched to a frame of video 2 (or to none) by
// a monotonic alignment over the frames' signatures, found window by window: a window of
// video 1's next frames against the frames of video 2 after the last one mapped, solved
// by dynamic programming with the cost of each choice, of which only the first part is
// kept before the next window starts there. Where video 1's picture is lost (a span
// longer than a window only video 2 has, a late start) a search ahead finds it again.
#include "align/FrameMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace align {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// A frame of video 1 that video 2 does not have costs half its own movement: a picture
// of video 2 closer to it than that is taken as the same. It costs at least a few times
// the encodes' noise, so that a still does not fall apart into noise, and at most a
// share of the distance between unrelated pictures.
constexpr float kNoiseShare = 3;
constexpr float kLeastNoise = 0.00003f;
constexpr float kMostNoiseCost = 0.02f;
constexpr float kMostAbsentCost = 0.12f;
// Frames of video 1 whose nearest pictures in video 2 tell the noise.
constexpr int kNoiseSamples = 48;
// Showing video 2's frame again, and skipping frames of video 2, in shares of that cost.
constexpr float kRepeatShare = 0.3f;
constexpr float kSkipShare = 0.5f;
constexpr float kSkipPerFrame = 0.0005f;
// Two frames of one video closer than the encodes' noise show the same picture (a
// repeated frame): a frame shown again is decoded nearly as it was, a new one moves
// further than the noise or it could not be told apart. The noise is bounded by these:
// a slow scene in a large picture moves less than 0.002 from frame to frame, and a
// frame repeated in a lossless copy still differs by a rounding.
constexpr float kMostSamePicture = 0.002f;
constexpr float kLeastSamePicture = 0.0001f;
// A still video: no frame further than this from its first.
constexpr float kStillSpread = 0.01f;
// Frames before a picture found again that the window after it looks at too, in each
// video: as many as a window commits, so that at the start a frame left alone by a span
// dropped after it is matched too.
constexpr int kLookBack = 64;
// Fewer frames matched than this share of the shorter video: unrelated videos.
constexpr double kLeastMatchedShare = 0.05;

/// A video's signatures and each one's product with itself: a distance then sums only
/// the products of the two signatures.
struct Frames {
    explicit Frames(const Signatures& video) : signatures(video), squares(video.frames()) {
        for (int i = 0; i < video.frames(); ++i)
            squares[i] = signatureProduct(video.row(i), video.row(i));
    }
    int frames() const { return signatures.frames(); }
    const Signatures& signatures;
    std::vector<int32_t> squares;
};

float distance(const Frames& a, int i, const Frames& b, int j) {
    return signatureDistance(signatureProduct(a.signatures.row(i), b.signatures.row(j)),
                             a.squares[i], b.squares[j]);
}

/// What each frame of video 1 may cost when video 2 does not have it: half the way to
/// the nearer of its neighbours that show another picture.
std::vector<float> absentCosts(const Frames& video1, float least, float samePicture) {
    const int n = video1.frames();
    std::vector<float> step(std::max(0, n - 1));
    for (int i = 0; i + 1 < n; ++i) step[i] = distance(video1, i, video1, i + 1);
    std::vector<float> costs(n, kMostAbsentCost);
    for (int i = 0; i < n; ++i) {
        // A repeated frame takes its movement from the frames around it.
        float nearest = infinity;
        for (int k = i - 1; k >= 0 && k >= i - 8; --k)
            if (step[k] >= samePicture) {
                nearest = std::min(nearest, step[k]);
                break;
            }
        for (int k = i; k + 1 < n && k < i + 8; ++k)
            if (step[k] >= samePicture) {
                nearest = std::min(nearest, step[k]);
                break;
            }
        costs[i] = std::clamp(0.5f * nearest, least, kMostAbsentCost);
    }
    return costs;
}

/// How far apart the two videos' pictures of one frame are (the encodes' noise): the
/// median, over frames of video 1 spread over it, of the distance to the nearest frame
/// of video 2.
float encodingNoise(const Frames& video1, const Frames& video2) {
    std::vector<float> nearest;
    const int samples = std::min(video1.frames(), kNoiseSamples);
    for (int s = 0; s < samples; ++s) {
        const int i = static_cast<int>(static_cast<int64_t>(s) * video1.frames() / samples);
        float best = infinity;
        for (int j = 0; j < video2.frames(); ++j)
            best = std::min(best, distance(video1, i, video2, j));
        nearest.push_back(best);
    }
    if (nearest.empty()) return 0;
    std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
    return nearest[nearest.size() / 2];
}

/// Where a window starts: video 2's last frame taken, and whether video 1's frame
/// before the window showed it (so that the next may show it again).
struct Start {
    int consumed = -1;
    bool matched = false;
};

/// One window of the alignment: video 1's frames [first, first + rows) against video 2's
/// frames [start.consumed, start.consumed + columns). Column 0 is the frame already taken.
class Window {
public:
    Window(const Frames& video1, const Frames& video2, const std::vector<float>& absent, int first,
           int rows, Start start, int columns)
        : rows_(rows), columns_(columns), first_(first), start_(start) {
        matchFrom_.assign(std::size_t(rows) * columns, {});
        absentFromMatch_.assign(std::size_t(rows) * columns, 0);
        std::vector<float> previousMatch(columns, infinity), previousAbsent(columns, infinity);
        (start.matched ? previousMatch : previousAbsent)[0] = 0;
        std::vector<float> match(columns), absentRow(columns);
        for (int r = 0; r < rows; ++r) {
            const int i = first + r;
            const float tau = absent[i];
            const float repeat = kRepeatShare * tau, skipOpen = kSkipShare * tau;
            // The best of the previous row with video 2 taken up to c, and the best skip
            // into c so far (a running minimum over the columns before c - 1).
            float skipBest = infinity;
            int skipColumn = -1;
            bool skipFromAbsent = false;
            for (int c = 0; c < columns; ++c) {
                Back& back = matchFrom_[index(r, c)];
                float best = previousMatch[c] + repeat;
                back = {static_cast<int16_t>(c), 0};
                if (c >= 1) {
                    const int p = c - 1;
                    const bool fromAbsent = previousAbsent[p] < previousMatch[p];
                    const float step = fromAbsent ? previousAbsent[p] : previousMatch[p];
                    if (step < best) {
                        best = step;
                        back = {static_cast<int16_t>(p), static_cast<uint8_t>(fromAbsent)};
                    }
                }
                if (c >= 2) {
                    // Column c - 2 joins the columns a skip may come from.
                    const int p = c - 2;
                    const bool fromAbsent = previousAbsent[p] < previousMatch[p];
                    const float value = (fromAbsent ? previousAbsent[p] : previousMatch[p]) -
                                        kSkipPerFrame * static_cast<float>(p);
                    if (value < skipBest) {
                        skipBest = value;
                        skipColumn = p;
                        skipFromAbsent = fromAbsent;
                    }
                    const float skip =
                        skipBest + skipOpen + kSkipPerFrame * static_cast<float>(c - 1);
                    if (skip < best) {
                        best = skip;
                        back = {static_cast<int16_t>(skipColumn),
                                static_cast<uint8_t>(skipFromAbsent)};
                    }
                }
                const int j = start.consumed + c;
                match[c] =
                    best < infinity && j >= 0 ? best + distance(video1, i, video2, j) : infinity;
                const bool fromMatch = previousMatch[c] <= previousAbsent[c];
                absentRow[c] = tau + (fromMatch ? previousMatch[c] : previousAbsent[c]);
                absentFromMatch_[index(r, c)] = fromMatch;
            }
            previousMatch.swap(match);
            previousAbsent.swap(absentRow);
        }
        // The cheapest end of the last row.
        for (int c = 0; c < columns; ++c) {
            for (bool absentEnd : {false, true}) {
                const float value = absentEnd ? previousAbsent[c] : previousMatch[c];
                if (value < endCost_) {
                    endCost_ = value;
                    endColumn_ = c;
                    endAbsent_ = absentEnd;
                }
            }
        }
    }

    /// The frames of video 2 for the window's first `keep` rows along the cheapest path,
    /// and where the next window starts.
    Start path(int keep, std::vector<int>& frame2) const {
        std::vector<int> columns(rows_);
        std::vector<bool> absentRows(rows_);
        int c = endColumn_;
        bool absent = endAbsent_;
        for (int r = rows_ - 1; r >= 0; --r) {
            columns[r] = c;
            absentRows[r] = absent;
            if (absent) {
                absent = !absentFromMatch_[index(r, c)];
            } else {
                const Back& back = matchFrom_[index(r, c)];
                c = back.column;
                absent = back.fromAbsent;
            }
        }
        for (int r = 0; r < keep; ++r)
            frame2[first_ + r] = absentRows[r] ? -1 : start_.consumed + columns[r];
        return {start_.consumed + columns[keep - 1], !absentRows[keep - 1]};
    }

private:
    struct Back {
        int16_t column = 0;      ///< the previous row's column
        uint8_t fromAbsent = 0;  ///< the previous row left its frame out
    };
    std::size_t index(int r, int c) const { return std::size_t(r) * columns_ + c; }

    int rows_, columns_, first_;
    Start start_;
    std::vector<Back> matchFrom_;           ///< how each row's match was reached
    std::vector<uint8_t> absentFromMatch_;  ///< how each row's absence was reached
    float endCost_ = infinity;
    int endColumn_ = 0;
    bool endAbsent_ = true;
};

/// Whether video 1's frames from `i` show, one after another, video 2's from `j` (a
/// frame either side allowed, for repeated and dropped frames, and one frame of video 1
/// that video 2 does not have).
bool confirmed(const Frames& video1, int i, const Frames& video2, int j,
               const std::vector<float>& absent, int count) {
    if (distance(video1, i, video2, j) > absent[i]) return false;
    int j2 = j;
    int missing = 0;
    for (int t = 1; t < count && i + t < video1.frames(); ++t) {
        float best = infinity;
        int bestJ = -1;
        for (int candidate = j2; candidate <= j2 + 2 && candidate < video2.frames(); ++candidate) {
            const float d = distance(video1, i + t, video2, candidate);
            if (d < best) {
                best = d;
                bestJ = candidate;
            }
        }
        if (bestJ < 0 || best > absent[i + t]) {
            if (++missing > 1) return false;
            continue;
        }
        j2 = bestJ;
    }
    return true;
}

/// Where the two videos show the same picture again after video 1's frame `i` - 1 and
/// video 2's frame `consumed`: the pair that leaves out the fewest frames of both (a span
/// only one video has, or both a span of their own), {-1, -1} when none is found within
/// the search.
std::pair<int, int> findAgain(const Frames& video1, const Frames& video2,
                              const std::vector<float>& absent, int i, int consumed,
                              const MapSettings& settings, const std::atomic<bool>* cancel) {
    const int first2 = consumed + 1;
    const int most1 = video1.frames() - 1 - i, most2 = video2.frames() - 1 - first2;
    for (int gap = 0; gap <= std::min(settings.searchFrames, most1 + most2); ++gap) {
        if (cancel && *cancel) break;
        for (int left1 = std::max(0, gap - most2); left1 <= std::min(gap, most1); ++left1)
            if (confirmed(video1, i + left1, video2, first2 + gap - left1, absent,
                          settings.confirmFrames))
                return {i + left1, first2 + gap - left1};
    }
    return {-1, -1};
}

bool isStill(const Frames& video) {
    for (int i = 1; i < video.frames(); ++i)
        if (distance(video, 0, video, i) > kStillSpread) return false;
    return true;
}

bool isFlat(const Signatures& video) {
    return std::all_of(video.values.begin(), video.values.end(), [](int8_t v) { return v == 0; });
}

}  // namespace

std::optional<int> FrameMap::plainOffset() const {
    std::optional<int> offset;
    for (int i = 0; i < frames1(); ++i) {
        if (frame2[i] < 0) continue;
        if (offset && *offset != frame2[i] - i) return std::nullopt;
        offset = frame2[i] - i;
    }
    if (!offset) return std::nullopt;
    for (int i = 0; i < frames1(); ++i)
        if (frame2[i] < 0 && i + *offset >= 0 && i + *offset < frames2) return std::nullopt;
    return offset;
}

int FrameMap::shownFrame2(int frame1) const {
    if (frame2.empty()) return -1;
    frame1 = std::clamp(frame1, 0, frames1() - 1);
    for (int i = frame1; i >= 0; --i)
        if (frame2[i] >= 0) return frame2[i];
    for (int i = frame1 + 1; i < frames1(); ++i)
        if (frame2[i] >= 0) return frame2[i];
    return -1;
}

FrameMap mapFrames(const Signatures& signatures1, const Signatures& signatures2,
                   const std::atomic<bool>* cancel, const MapSettings& settings) {
    FrameMap map;
    const Frames video1(signatures1), video2(signatures2);
    const int n1 = video1.frames(), n2 = video2.frames();
    map.frames2 = n2;
    map.frame2.assign(n1, -1);
    map.repeated2.assign(n2, false);
    const Frames* videos[] = {&video1, &video2};
    for (int v = 0; v < 2; ++v) {
        const std::string name = "video " + std::to_string(v + 1);
        if (isFlat(videos[v]->signatures)) {
            map.outcome = FrameMap::Outcome::still;
            map.message = name + " is black or one colour all through: it has no picture to match";
            return map;
        }
        if (isStill(*videos[v])) {
            map.outcome = FrameMap::Outcome::still;
            map.message = name + " is a still picture: every frame of it matches as well as any";
            return map;
        }
    }
    const float noise = encodingNoise(video1, video2);
    const float samePicture = std::clamp(noise, kLeastSamePicture, kMostSamePicture);
    for (int j = 1; j < n2; ++j)
        map.repeated2[j] = distance(video2, j, video2, j - 1) < samePicture;
    const std::vector<float> absent = absentCosts(
        video1, std::min(kMostNoiseCost, kNoiseShare * std::max(noise, kLeastNoise)), samePicture);
    const int window = settings.committed + settings.lookahead;
    Start start;
    bool lost = true;  // at the start, and after a window that ended without a match
    int i = 0;
    int lastFound = -1;
    while (i < n1) {
        if (cancel && *cancel) {
            map.outcome = FrameMap::Outcome::cancelled;
            return map;
        }
        if (lost) {
            const auto [found1, found2] =
                findAgain(video1, video2, absent, i, start.consumed, settings, cancel);
            if (found1 < 0) break;  // the rest of video 1 is not in video 2
            // The window starts a little before the picture found, in each video as far
            // as it has frames not decided yet, so that the frames just before it are
            // matched, left out or repeated like any others (an edit there hid the
            // match: at the start, frames 1-3 dropped leave frame 0 alone before it).
            lastFound = found1;
            const int back1 = std::min(found1 - i, kLookBack);
            const int back2 = std::min(found2 - 1 - start.consumed, kLookBack);
            i = found1 - back1;
            start = {found2 - 1 - back2, false};
            lost = false;
        }
        const int rows = std::min(window, n1 - i);
        const int columns = std::min(rows + settings.reach, n2 - start.consumed);
        if (columns <= 1) break;  // video 2 has no frame left
        const Window solved(video1, video2, absent, i, rows, start, columns);
        const int keep = rows < window ? rows : settings.committed;
        start = solved.path(keep, map.frame2);
        lost = !start.matched;
        // Lost, the search starts again at the first of the window's last frames left out:
        // they may be the start of a long span only video 2 has, beyond the window.
        int next = i + keep;
        if (lost) {
            int first = next;
            while (first > i && map.frame2[first - 1] < 0) --first;
            if (first > lastFound) next = first;
        }
        i = next;
    }
    if (cancel && *cancel) {
        map.outcome = FrameMap::Outcome::cancelled;
        return map;
    }
    const int matched = static_cast<int>(
        std::count_if(map.frame2.begin(), map.frame2.end(), [](int f) { return f >= 0; }));
    const double least = std::max(2.0, kLeastMatchedShare * std::min(n1, n2));
    map.outcome = matched >= least ? FrameMap::Outcome::found : FrameMap::Outcome::noMatch;
    return map;
}

std::string MapSegment::line() const {
    auto span = [](int first, int last) {
        return first == last ? std::to_string(first)
                             : std::to_string(first) + "-" + std::to_string(last);
    };
    switch (kind) {
        case Kind::matched:
            return "video 1 " + span(first1, last1) + " = video 2 " + span(first2, last2);
        case Kind::notInVideo2: return "video 1 " + span(first1, last1) + ": not in video 2";
        case Kind::notInVideo1: return "video 2 " + span(first2, last2) + ": not in video 1";
    }
    return {};
}

std::vector<MapSegment> segmentsOf(const FrameMap& map) {
    std::vector<MapSegment> segments;
    using Kind = MapSegment::Kind;
    int next2 = 0;  // video 2's first frame not accounted for yet
    auto skipped2 = [&](int upTo) {
        if (upTo > next2) segments.push_back({Kind::notInVideo1, -1, -1, next2, upTo - 1});
        next2 = std::max(next2, upTo);
    };
    for (int i = 0; i < map.frames1();) {
        int end = i + 1;
        if (map.frame2[i] < 0) {
            while (end < map.frames1() && map.frame2[end] < 0) ++end;
            segments.push_back({Kind::notInVideo2, i, end - 1, -1, -1});
        } else {
            // A run goes on through frames shown again and through repeated frames of
            // video 2 it steps over.
            auto continues = [&](int from, int to) {
                if (to == from || to == from + 1) return true;
                for (int j = from + 1; j < to; ++j)
                    if (!map.repeated2[j]) return false;
                return true;
            };
            while (end < map.frames1() && map.frame2[end] >= 0 &&
                   continues(map.frame2[end - 1], map.frame2[end]))
                ++end;
            skipped2(map.frame2[i]);
            segments.push_back({Kind::matched, i, end - 1, map.frame2[i], map.frame2[end - 1]});
            next2 = map.frame2[end - 1] + 1;
        }
        i = end;
    }
    skipped2(map.frames2);
    return segments;
}

std::string MapSummary::line() const {
    return "map: " + std::to_string(matched) + " frames matched, " + std::to_string(dropped) +
           " dropped (not in video 2), " + std::to_string(repeated) + " repeated, " +
           std::to_string(inserted) + " inserted (not in video 1)";
}

MapSummary summaryOf(const FrameMap& map) {
    MapSummary summary;
    std::vector<bool> shown2(static_cast<std::size_t>(map.frames2), false);
    for (int i = 0; i < map.frames1(); ++i) {
        const int j = map.frame2[i];
        if (j < 0) {
            ++summary.dropped;
            continue;
        }
        ++summary.matched;
        if (i > 0 && map.frame2[i - 1] == j) ++summary.repeated;
        if (j < map.frames2) shown2[j] = true;
    }
    for (int j = 0; j < map.frames2; ++j) {
        if (shown2[j]) continue;
        // A frame of video 2 showing its shown neighbour again is a repeat, not new material.
        if (map.repeated2[j] && j > 0 && shown2[j - 1])
            ++summary.repeated;
        else
            ++summary.inserted;
    }
    return summary;
}

std::string mapProblemLine(const FrameMap& map) {
    switch (map.outcome) {
        case FrameMap::Outcome::found: return {};
        case FrameMap::Outcome::noMatch:
            return "map: no match: no frame of video 1 shows in video 2 (unrelated videos)";
        case FrameMap::Outcome::still:
        case FrameMap::Outcome::unreadable: return "map: " + map.message;
        case FrameMap::Outcome::cancelled: return "map: alignment stopped";
    }
    return {};
}

}  // namespace align
