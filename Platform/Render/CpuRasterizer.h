#pragma once
// Whether the current GL context's driver rasterises on the processor
// (Mesa's llvmpipe, softpipe or swrast, OpenSWR), where every shaded pixel
// and every texture tap costs processor time: the renderer then takes its
// CPU-rasteriser paths. Needs a current context; the answer does not change
// for the context's life, so callers ask once and keep it.

namespace orvane::platform {

bool contextRasterizesOnCpu();

}  // namespace orvane::platform
