#include "Runtime/Jobs/JobRanges.h"

#include "Runtime/Jobs/JobQueue.h"

#include <algorithm>

uint32_t ComputeJobCountForWorkers(uint64_t itemCount, uint64_t minimumPerJob, uint32_t workerCount) {
    if (workerCount == 0) {
        return 1;
    }
    uint64_t minimum = std::max<uint64_t>(minimumPerJob, 1);
    uint64_t wanted = (itemCount + minimum - 1) / minimum;
    uint64_t cap = std::min<uint64_t>(2ull * workerCount + 2, 16);
    return static_cast<uint32_t>(std::min(wanted, cap));
}

uint32_t ComputeJobCount(uint64_t itemCount, uint64_t minimumPerJob) {
    return ComputeJobCountForWorkers(itemCount, minimumPerJob, GetWorkerThreadCount());
}

uint32_t FillJobRanges(JobRange* ranges, uint64_t itemCount, uint32_t jobCount) {
    if (itemCount == 0) {
        return 0;
    }
    uint64_t jobs = std::max<uint32_t>(jobCount, 1);
    uint64_t per = (itemCount + jobs - 1) / jobs;
    uint32_t count = static_cast<uint32_t>((itemCount + per - 1) / per);
    for (uint32_t i = 0; i < count; ++i) {
        ranges[i].start = i * per;
        ranges[i].length = std::min(per, itemCount - i * per);
        ranges[i].rangeCount = count;
    }
    return count;
}

uint32_t SplitItemsIntoJobRanges(JobRange* ranges, uint64_t itemCount, uint64_t minimumPerJob) {
    return FillJobRanges(ranges, itemCount, ComputeJobCount(itemCount, minimumPerJob));
}

BatchRangeResult AppendBatchRanges(BatchRangeState& state, uint32_t itemCount, std::vector<BatchRange>& ranges,
                                   std::vector<uint32_t>& jobIndices) {
    BatchRangeResult result{static_cast<uint32_t>(ranges.size()), 0};
    uint32_t capacity = std::max<uint32_t>(state.batchCapacity, 1);
    uint32_t done = 0;
    while (done < itemCount) {
        if (state.batchRangeCount.empty() || state.itemsInBatch == capacity) {
            state.batchRangeCount.push_back(0);
            state.itemsInBatch = 0;
        }
        uint32_t piece = std::min(itemCount - done, capacity - state.itemsInBatch);
        ranges.push_back({done, piece});
        jobIndices.push_back(state.jobIndex);
        state.batchRangeCount.back() += 1;
        state.itemsInBatch += piece;
        done += piece;
        ++result.rangeCount;
    }
    ++state.jobIndex;
    return result;
}
