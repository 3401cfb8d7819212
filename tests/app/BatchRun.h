#pragma once

#include <sstream>
#include <string>

#include "app/batch/MetricsBatch.h"

namespace apptest {

/// How a metrics batch ended and what it wrote to its two outputs.
struct BatchRun {
    int status = -1;
    std::string out, err;
};

inline BatchRun measure(const framepair::MetricsBatchRequest& request) {
    std::ostringstream out, err;
    BatchRun run;
    run.status = framepair::runMetricsBatch(request, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace apptest
