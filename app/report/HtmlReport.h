#pragma once
#include <string>
#include <vector>

#include "app/report/QualityRecord.h"
#include "app/report/ReportPictures.h"

namespace framepair {

/// What a report shows: the renditions measured against one reference, each with the
/// pictures of its lowest-PSNR pairs.
struct QualityReport {
    std::string referencePath;
    std::string madeBy;  ///< one line saying how it was measured
    std::vector<const RenditionRecord*> renditions;
    std::vector<std::vector<PairPictures>> pictures;  ///< per rendition, in the same order
};

/// The colours of the renditions' lines, legend and headings, in the renditions' order.
const std::vector<std::string>& renditionColours();

/// The report as one self-contained HTML page: a row of figures per rendition, the PSNR
/// and SSIM of every pair plotted in inline SVG (a line per rendition), the lowest pairs'
/// pictures embedded as PNG data. No script, nothing fetched.
std::string htmlReport(const QualityReport& report);

/// Text as HTML shows it literally (&, <, >, " and ' escaped); control characters become "?".
std::string htmlEscaped(const std::string& text);

/// Whether `path` can be written (created or replaced) here and now, without changing it;
/// `error` says why not.
bool reportWritable(const std::string& path, std::string& error);
/// Writes the page to `path` whole: a file beside it renamed over it.
bool writeReport(const std::string& path, const std::string& html, std::string& error);

}  // namespace framepair
