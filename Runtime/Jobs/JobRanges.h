#pragma once

#include <cstdint>
#include <vector>

// Splitting item counts into job ranges. Work splitting never makes more than 16 jobs, nor more than
// 2 × workers + 2.

struct JobRange {
    uint64_t start;
    uint64_t length;
    uint64_t rangeCount; // the same in every record of one split
};

// Jobs for `itemCount` items with at least `minimumPerJob` each; 1 when the main pool has no workers.
uint32_t ComputeJobCount(uint64_t itemCount, uint64_t minimumPerJob);
// The same for a given worker count.
uint32_t ComputeJobCountForWorkers(uint64_t itemCount, uint64_t minimumPerJob, uint32_t workerCount);

// Equal ranges of ceil(items / jobs), the last one taking the remainder; `ranges` holds jobCount
// records. Returns the number of ranges filled (0 for no items).
uint32_t FillJobRanges(JobRange* ranges, uint64_t itemCount, uint32_t jobCount);

// ComputeJobCount followed by FillJobRanges; `ranges` holds 16 records.
uint32_t SplitItemsIntoJobRanges(JobRange* ranges, uint64_t itemCount, uint64_t minimumPerJob);

// Cutting a stream of items, arriving call by call, into batches of a fixed capacity.
struct BatchRangeState {
    uint32_t batchCapacity = 0;            // items per batch
    uint32_t itemsInBatch = 0;             // items in the current batch
    uint32_t jobIndex = 0;                 // advances by one per call
    std::vector<uint32_t> batchRangeCount; // ranges per batch; the last entry is the current batch
};

struct BatchRange {
    uint32_t start;  // within the items of the call that added it
    uint32_t length; // never 0
};

struct BatchRangeResult {
    uint32_t firstRange;
    uint32_t rangeCount;
};

BatchRangeResult AppendBatchRanges(BatchRangeState& state, uint32_t itemCount, std::vector<BatchRange>& ranges,
                                   std::vector<uint32_t>& jobIndices);
