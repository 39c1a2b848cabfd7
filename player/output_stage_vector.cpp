// Both channels of the output stage in the two 64-bit lanes of one register: left in lane 0, right in
// lane 1. The filters' recursions cannot be split over frames, but the two channels are independent, so
// one vector instruction does the work of two scalar ones. Every product, sum and shift is the scalar
// loop's, in 64-bit two's complement, so the samples are bit for bit the same.
#include "player/output_stage_vector.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(ZELVO_OUTPUT_SCALAR)
#define ZELVO_VECTOR_OUTPUT 1
#include <immintrin.h>
#else
#define ZELVO_VECTOR_OUTPUT 0
#endif

namespace zelvo {

#if ZELVO_VECTOR_OUTPUT

#define ZELVO_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq"), always_inline)) inline

namespace {

// The filter memory of one stage for both channels, lane 0 left and lane 1 right.
struct SecondOrderLanes {
  __m128i x1, x2, y1, y2;
};

ZELVO_AVX512 __m128i Lanes(int64_t left, int64_t right) { return _mm_set_epi64x(right, left); }
ZELVO_AVX512 int64_t Lane(__m128i v, int lane) {
  return lane == 0 ? _mm_cvtsi128_si64(v) : _mm_extract_epi64(v, 1);
}
ZELVO_AVX512 __m128i Splat(int64_t value) { return _mm_set1_epi64x(value); }

// value x a, modulo 2^64 as the scalar loop's 64-bit product, for a constant 0 <= a < 2^32 in every
// lane. Where the full 64-bit multiply is slow to give its result (three times the 32-bit one on some
// processors) two 32 x 32-bit products of the value's halves are quicker, and in a filter's recursion
// every frame waits for the product of the last; where it is as quick as the 32-bit one, it is one
// instruction instead of five.
template <bool kWideMultiply>
ZELVO_AVX512 __m128i TimesConstant(__m128i value, __m128i a) {
  if constexpr (kWideMultiply) return _mm_mullo_epi64(value, a);
  const __m128i high = _mm_mul_epu32(_mm_srli_epi64(value, 32), a);
  return _mm_add_epi64(_mm_mul_epu32(value, a), _mm_slli_epi64(high, 32));
}
template <bool kWideMultiply>
ZELVO_AVX512 __m256i TimesConstant(__m256i value, __m256i a) {
  if constexpr (kWideMultiply) return _mm256_mullo_epi64(value, a);
  const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(value, 32), a);
  return _mm256_add_epi64(_mm256_mul_epu32(value, a), _mm256_slli_epi64(high, 32));
}

constexpr int64_t Magnitude(int64_t a) { return a < 0 ? -a : a; }
static_assert(Magnitude(kHighPass.a1) < (int64_t{1} << 32) && Magnitude(kA500LowPass.a1) < (int64_t{1} << 32) &&
                  Magnitude(kA1200LowPass.a1) < (int64_t{1} << 32) && Magnitude(kLedLowPass.a1) < (int64_t{1} << 32),
              "the recursions' weights fit TimesConstant");

// (sum + (sum < 0 ? 2^28 - 1 : 0)) >> 28 for sum = base + last rounds towards zero, as the scalar filters
// do. With `raised` = (base + 2^28 - 1) + last, the first sum made before `last` is known, both candidates
// are summed at once and the sum's sign picks one (a blend by the sign bits): the recursion waits for one
// addition and one blend between its product and its shift instead of a chain of four operations.
// (The blend is written out: seeing its mask come from the sum, the compiler turns it into a compare
// into a mask register and a masked add, slower to give their result.)
ZELVO_AVX512 __m128i PickBySign(__m128i sum, __m128i raised) {
  __m128i picked;
  asm("vblendvpd %3, %2, %1, %0" : "=x"(picked) : "x"(sum), "x"(raised), "x"(sum));
  return picked;
}
ZELVO_AVX512 __m256i PickBySign(__m256i sum, __m256i raised) {
  __m256i picked;
  asm("vblendvpd %3, %2, %1, %0" : "=x"(picked) : "x"(sum), "x"(raised), "x"(sum));
  return picked;
}
constexpr int64_t kBelowOne = (int64_t{1} << kFilterCoefficientBits) - 1;

// base + 2^28 - 1, kept as it is: without the barrier the compiler sums (base + last) + 2^28 - 1 or turns
// the blend into a compare and a masked add, both a step longer on the recursion's path.
template <class Vector>
ZELVO_AVX512 Vector Raised(Vector base, Vector belowOne) {
  Vector raised = base + belowOne;
  asm("" : "+v"(raised));
  return raised;
}

// One frame through the second-order low-pass (b1 = 2 b0, b2 = b0).
template <bool kWideMultiply>
ZELVO_AVX512 __m128i LedLanes(__m128i b0, __m128i a1, __m128i a2, SecondOrderLanes& s, __m128i x) {
  static_assert(kLedLowPass.a1 < 0, "the weight of y[n-1] is subtracted: its magnitude is added");
  const __m128i input = _mm_add_epi64(_mm_add_epi64(x, _mm_add_epi64(s.x1, s.x1)), s.x2);
  // The product with y[n-1] last: it waits for the frame before, the others do not. `a1` holds the
  // weight's magnitude.
  const __m128i rest = _mm_sub_epi64(_mm_mullo_epi64(b0, input), _mm_mullo_epi64(a2, s.y2));
  const __m128i raisedRest = Raised(rest, Splat(kBelowOne));
  const __m128i last = TimesConstant<kWideMultiply>(s.y1, a1);
  const __m128i y = _mm_srai_epi64(PickBySign(_mm_add_epi64(rest, last), _mm_add_epi64(raisedRest, last)),
                                   kFilterCoefficientBits);
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

// The separation of a block's sums ahead of the filters, two frames to a register, into `to` (left and
// right of each frame in turn, 64 bits each). Left: r + ((l - r) x same >> 16); right: l + ((r - l) x
// same >> 16), as in the scalar loop. (l - r) x same as l x same - r x same: the sums and the weight fit
// 32 bits, so each product is one 32 x 32-bit multiply, exact in 64 bits. Done apart from the filters'
// loop, the separation's shuffles do not queue for the units that the loop's own shuffles and shifts need.
template <bool kStereo>
ZELVO_AVX512 __m256i SeparatedPair(const MixFrame* frame, __m256i same) {
  __m256i v = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frame)));
  if constexpr (kStereo) {
    const __m256i swapped = _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    const __m256i products = _mm256_mul_epi32(v, same);
    const __m256i d = _mm256_sub_epi64(products, _mm256_shuffle_epi32(products, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm256_add_epi64(swapped, _mm256_srai_epi64(d, kStereoWeightBits));
  }
  return v;
}
template <bool kStereo>
ZELVO_AVX512 void SeparateFrames(const MixFrame* sums, int frames, int64_t sameWeight, int64_t* to) {
  const __m256i same = _mm256_set1_epi64x(sameWeight);
  int f = 0;
  for (; f + 2 <= frames; f += 2) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 2 * f), SeparatedPair<kStereo>(sums + f, same));
  }
  if (f < frames) {   // the last frame of an odd block: the pair's upper frame is not read
    MixFrame last[2] = {sums[f], {0, 0}};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * f),
                     _mm256_castsi256_si128(SeparatedPair<kStereo>(last, same)));
  }
}

// A block's filtered frames (64 bits a sample) to 16-bit frames: the upper bits saturated to 16 bits;
// a sample whose upper bits kept their value was not clipped. Returns the samples clipped.
ZELVO_AVX512 uint64_t StoreFrames(const int64_t* from, int frames, int16_t* out) {
  __m256i unclipped = _mm256_setzero_si256();   // minus the samples that kept their value
  int f = 0;
  for (; f + 2 <= frames; f += 2) {
    const __m256i upper = _mm256_srai_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 2 * f)), 16);
    const __m128i saturated = _mm256_maskz_cvtsepi64_epi16(0xF, upper);
    unclipped = _mm256_add_epi64(unclipped, _mm256_cmpeq_epi64(upper, _mm256_cvtepi16_epi64(saturated)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * f), saturated);
  }
  int64_t kept = -(_mm256_extract_epi64(unclipped, 0) + _mm256_extract_epi64(unclipped, 1) +
                   _mm256_extract_epi64(unclipped, 2) + _mm256_extract_epi64(unclipped, 3));
  if (f < frames) {
    const __m128i upper = _mm_srai_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * f)), 16);
    const __m128i saturated = _mm_maskz_cvtsepi64_epi16(0x3, upper);
    const __m128i same = _mm_cmpeq_epi64(upper, _mm_cvtepi16_epi64(saturated));
    kept -= _mm_cvtsi128_si64(same) + _mm_extract_epi64(same, 1);
    const int32_t pair = _mm_cvtsi128_si32(saturated);
    std::memcpy(out + 2 * f, &pair, sizeof pair);
  }
  return static_cast<uint64_t>(2 * frames - kept);
}

// The LED filter and the gain of one frame.
template <bool kLed, bool kGain, bool kWideMultiply>
ZELVO_AVX512 __m128i FinishFrame(__m128i v, SecondOrderLanes& led, __m128i ledB0, __m128i ledA1, __m128i ledA2,
                                 __m128i factor) {
  if constexpr (kLed) v = LedLanes<kWideMultiply>(ledB0, ledA1, ledA2, led, v);
  if constexpr (kGain) v = _mm_srai_epi64(_mm_mullo_epi64(v, factor), kGainFactorBits);
  return v;
}

ZELVO_AVX512 __m128i LoadFrame(const int64_t* frames, int f) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 2 * f));
}
ZELVO_AVX512 void StoreFrame(int64_t* frames, int f, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(frames + 2 * f), v);
}

// With a machine filter the high-pass and the low-pass run in one four-lane register, the low-pass two
// frames behind: lanes 0-1 take frame n through the high-pass while lanes 2-3 take the high-pass output of
// frame n-2 through the low-pass. Both are first-order stages, so one set of instructions does both; with
// two frames between them, the low-pass never waits for the high-pass step just before, and each step
// waits only for its own stage's last output.
template <bool kStereo, const FirstOrderCoefficients* kLowPass, bool kLed, bool kGain, bool kWideMultiply>
__attribute__((target("avx512f,avx512vl,avx512dq"))) void SkewedFrames(OutputStage& stage, const MixFrame* sums,
                                                                         int frames, int16_t* out) {
  ChannelFilterState& l = stage.filters.channels[0];
  ChannelFilterState& r = stage.filters.channels[1];
  __m256i x1 = _mm256_set_epi64x(r.lowPass.x1, l.lowPass.x1, r.highPass.x1, l.highPass.x1);
  __m256i y1 = _mm256_set_epi64x(r.lowPass.y1, l.lowPass.y1, r.highPass.y1, l.highPass.y1);
  SecondOrderLanes led{Lanes(l.led.x1, r.led.x1), Lanes(l.led.x2, r.led.x2), Lanes(l.led.y1, r.led.y1),
                       Lanes(l.led.y2, r.led.y2)};
  const __m128i factor = Splat(stage.gainFactor);
  const __m256i b0 = _mm256_set_epi64x(kLowPass->b0, kLowPass->b0, kHighPass.b0, kHighPass.b0);
  // The weights of y[n-1] as magnitudes; the high-pass's is positive, the low-pass's sign is applied below.
  const __m256i a1 = _mm256_set_epi64x(Magnitude(kLowPass->a1), Magnitude(kLowPass->a1), kHighPass.a1, kHighPass.a1);
  static_assert(kHighPass.a1 > 0);
  const __m128i ledB0 = Splat(kLedLowPass.b0), ledA1 = Splat(Magnitude(kLedLowPass.a1)), ledA2 = Splat(kLedLowPass.a2);
  // The block's separated frames; each slot, once read, takes the filtered frame two frames before it.
  int64_t* const work = stage.work;
  if (frames <= 0) return;
  SeparateFrames<kStereo>(sums, frames, stage.sameWeight, work);
  // One step of both stages: the high-pass takes x - x[n-1] (its weights are opposite), the low-pass
  // x + x[n-1] (equal weights).
  const auto step = [&](__m128i high, __m128i low) __attribute__((target("avx512f,avx512vl,avx512dq"), always_inline)) {
    const __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(high), low, 1);
    const __m256i input = _mm256_mask_add_epi64(_mm256_sub_epi64(x, x1), 0xC, x, x1);
    const __m256i fed = _mm256_mullo_epi64(b0, input);
    const __m256i raisedFed = Raised(fed, _mm256_set1_epi64x(kBelowOne));
    const __m256i last = TimesConstant<kWideMultiply>(y1, a1);
    __m256i sum = _mm256_add_epi64(fed, last);
    __m256i raised = _mm256_add_epi64(raisedFed, last);
    if constexpr (kLowPass->a1 < 0) {
      sum = _mm256_mask_sub_epi64(sum, 0xC, fed, last);
      raised = _mm256_mask_sub_epi64(raised, 0xC, raisedFed, last);
    }
    const __m256i y = _mm256_srai_epi64(PickBySign(sum, raised), kFilterCoefficientBits);
    x1 = x;
    y1 = y;
    return y;
  };
  const auto finish = [&](__m128i v) __attribute__((target("avx512f,avx512vl,avx512dq"), always_inline)) {
    return FinishFrame<kLed, kGain, kWideMultiply>(v, led, ledB0, ledA1, ledA2, factor);
  };
  // The high-pass outputs of the last two steps (lanes 0-1 of y): what the low-pass takes next.
  __m128i highOut1 = _mm_setzero_si128(), highOut2 = _mm_setzero_si128();
  // A step at either end of the block, where one of the stages has no frame: its lanes keep their memory.
  const auto edge = [&](int f) __attribute__((target("avx512f,avx512vl,avx512dq"), always_inline)) {
    const bool high = f < frames, low = f >= 2;
    if (high || low) {
      const __m256i keepX = x1, keepY = y1;
      const __m256i y = step(high ? LoadFrame(work, f) : _mm_setzero_si128(), highOut2);
      const __mmask8 moved = static_cast<__mmask8>((high ? 0x3 : 0) | (low ? 0xC : 0));
      x1 = _mm256_mask_blend_epi64(moved, keepX, x1);
      y1 = _mm256_mask_blend_epi64(moved, keepY, y);
      if (low) {
        StoreFrame(work, f - 2, finish(_mm256_extracti128_si256(y, 1)));
      }
    }
    highOut2 = highOut1;
    highOut1 = _mm256_castsi256_si128(y1);
  };
  edge(0);
  edge(1);
  for (int f = 2; f < frames; ++f) {
    const __m256i y = step(LoadFrame(work, f), highOut2);
    highOut2 = highOut1;
    highOut1 = _mm256_castsi256_si128(y);
    StoreFrame(work, f - 2, finish(_mm256_extracti128_si256(y, 1)));
  }
  for (int f = frames < 2 ? 2 : frames; f < frames + 2; ++f) edge(f);
  const __m128i hx = _mm256_castsi256_si128(x1), hy = _mm256_castsi256_si128(y1);
  const __m128i lx = _mm256_extracti128_si256(x1, 1), ly = _mm256_extracti128_si256(y1, 1);
  l.highPass = {Lane(hx, 0), Lane(hy, 0)};
  r.highPass = {Lane(hx, 1), Lane(hy, 1)};
  l.lowPass = {Lane(lx, 0), Lane(ly, 0)};
  r.lowPass = {Lane(lx, 1), Lane(ly, 1)};
  l.led = {Lane(led.x1, 0), Lane(led.x2, 0), Lane(led.y1, 0), Lane(led.y2, 0)};
  r.led = {Lane(led.x1, 1), Lane(led.x2, 1), Lane(led.y1, 1), Lane(led.y2, 1)};
  stage.clipped += StoreFrames(work, frames, out);
}

// Without a machine filter: the separation, the LED filter and the gain, frame by frame.
template <bool kStereo, bool kLed, bool kGain, bool kWideMultiply>
__attribute__((target("avx512f,avx512vl,avx512dq"))) void FramesInLanes(OutputStage& stage, const MixFrame* sums,
                                                                          int frames, int16_t* out) {
  ChannelFilterState& l = stage.filters.channels[0];
  ChannelFilterState& r = stage.filters.channels[1];
  SecondOrderLanes led{Lanes(l.led.x1, r.led.x1), Lanes(l.led.x2, r.led.x2), Lanes(l.led.y1, r.led.y1),
                       Lanes(l.led.y2, r.led.y2)};
  const __m128i factor = Splat(stage.gainFactor);
  const __m128i ledB0 = Splat(kLedLowPass.b0), ledA1 = Splat(Magnitude(kLedLowPass.a1)), ledA2 = Splat(kLedLowPass.a2);
  int64_t* const work = stage.work;
  SeparateFrames<kStereo>(sums, frames, stage.sameWeight, work);
  for (int f = 0; f < frames; ++f) {
    StoreFrame(work, f, FinishFrame<kLed, kGain, kWideMultiply>(LoadFrame(work, f), led, ledB0, ledA1, ledA2, factor));
  }
  l.led = {Lane(led.x1, 0), Lane(led.x2, 0), Lane(led.y1, 0), Lane(led.y2, 0)};
  r.led = {Lane(led.x1, 1), Lane(led.x2, 1), Lane(led.y1, 1), Lane(led.y2, 1)};
  stage.clipped += StoreFrames(work, frames, out);
}

using FramesFunction = void (*)(OutputStage&, const MixFrame*, int, int16_t*);

template <const FirstOrderCoefficients* kLowPass, bool kLed, bool kGain, bool kWideMultiply>
FramesFunction PickStereo(bool stereo) {
  if constexpr (kLowPass != nullptr) {
    return stereo ? SkewedFrames<true, kLowPass, kLed, kGain, kWideMultiply>
                  : SkewedFrames<false, kLowPass, kLed, kGain, kWideMultiply>;
  }
  return stereo ? FramesInLanes<true, kLed, kGain, kWideMultiply> : FramesInLanes<false, kLed, kGain, kWideMultiply>;
}
template <const FirstOrderCoefficients* kLowPass, bool kLed, bool kWideMultiply>
FramesFunction PickGain(bool stereo, bool gain) {
  return gain ? PickStereo<kLowPass, kLed, true, kWideMultiply>(stereo)
              : PickStereo<kLowPass, kLed, false, kWideMultiply>(stereo);
}
template <const FirstOrderCoefficients* kLowPass, bool kWideMultiply>
FramesFunction PickLed(bool stereo, bool gain, bool led) {
  return led ? PickGain<kLowPass, true, kWideMultiply>(stereo, gain)
             : PickGain<kLowPass, false, kWideMultiply>(stereo, gain);
}
template <bool kWideMultiply>
FramesFunction PickFilter(OutputFilter machine, bool stereo, bool gain, bool led) {
  switch (machine) {
    case OutputFilter::kA500: return PickLed<&kA500LowPass, kWideMultiply>(stereo, gain, led);
    case OutputFilter::kA1200: return PickLed<&kA1200LowPass, kWideMultiply>(stereo, gain, led);
    case OutputFilter::kNone: break;
  }
  return PickLed<nullptr, kWideMultiply>(stereo, gain, led);
}

}  // namespace

bool VectorOutputAvailable() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq");
}

namespace {
// True where the full 64-bit vector multiply gives its result as quickly as a 32-bit one (AMD's
// processors), so the recursions use it; elsewhere they split each product into two 32-bit ones.
bool VectorMultiplyIsQuick() { return __builtin_cpu_is("amd"); }
}  // namespace

void ProcessFramesVector(OutputStage& stage, const MixFrame* sums, int frames, int16_t* out) {
  const bool stereo = stage.sameWeight != (int64_t{1} << kStereoWeightBits);
  const bool gain = stage.gainFactor != kUnityGainFactor;
  const bool led = stage.filters.led;
  const bool wide = stage.loop == OutputLoop::kVectorWideMultiply ||
                    (stage.loop == OutputLoop::kFastest && VectorMultiplyIsQuick());
  const FramesFunction run = wide ? PickFilter<true>(stage.filters.machine, stereo, gain, led)
                                  : PickFilter<false>(stage.filters.machine, stereo, gain, led);
  run(stage, sums, frames, out);
}

#else

bool VectorOutputAvailable() { return false; }
void ProcessFramesVector(OutputStage&, const MixFrame*, int, int16_t*) {}

#endif

}  // namespace zelvo
