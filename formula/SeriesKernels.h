#pragma once
// The loops of the compiled formulas: one step of a program over the bars [lo, hi) of a block,
// with what it carries from block to block in its StepState. Every loop gives, bar by bar, the
// number the built-in or operator of the tree walk gives; the window sums alone are kept running
// (see WindowSum in SeriesKernels.cpp for how close they stay).
#include "formula/CompiledFormula.h"

namespace series {

// Bars [lo, hi) of a step that is no recursive average. `whole` says the block is all the bars:
// an operator that found no result then leaves 0.0 everywhere, as the tree walk does; in a
// block run it sets *redo instead, and the run starts again over all bars at once.
void RunStep(const CompiledStep& step, StepState& state, SeriesArena& arena, int lo, int hi, bool whole,
             bool* redo);

// The recursive averages of one block step side by side: chain c runs over bars
// [lo[c], lo[c] + length). They read series that earlier steps finished.
void RunChains(const CompiledStep* const* steps, StepState* const* states, const int* lo, int count, int length,
               SeriesArena& arena);

// The fused loop runs its averages a stretch of kStretchBars at a time, and every kLaneBars its
// lanes up to the stretch before: what it wrote is complete kSkewBars behind the stretch it is in.
// One loop runs up to kChainsPerLoop averages.
constexpr int kStretchBars = 8;
constexpr int kLaneBars = 32;
constexpr int kSkewBars = kLaneBars + kStretchBars;
constexpr int kChainsPerLoop = 4;

// Steps simple enough to be computed bar by bar in the loop of the recursive averages.
bool IsLane(SeriesOp kind);
constexpr int kMaxLanes = 64;
// One block step: the chains as RunChains runs them and, in the same loop after them at each
// bar, the lanes (lane l over bars [laneLo[l], laneLo[l] + length), in program order). Sets
// *redo when an operator lane found no result at all (see RunStep).
// The data series `inputs` are read from the arena's feed over [inputLo, inputLo + length) in the
// same loop, a little ahead of the averages that read them.
// `fuse`: an average whose step says so takes its operand from the two averages in the loop (they
// run in this block step beside it); else it reads the operator's register, written before.
void RunBlock(const CompiledStep* const* steps, StepState* const* states, const int* lo, int count,
              const CompiledStep* const* laneSteps, StepState* const* laneStates, const int* laneLo, int laneCount,
              const CompiledStep* const* inputs, int inputCount, int inputLo, int length, SeriesArena& arena,
              bool* redo, bool fuse);

// Clears what is known of every register's validity for a run over the arena's feed, and says
// which registers can never hold the invalid value by chance: those whose numbers the feed's
// units and the steps' arithmetic bound well below it.
void MarkSafeRegisters(const std::vector<CompiledStep>& steps, SeriesArena& arena);

// Asks for the records of the feed's first bars, which the fused loop reads before its first
// division and in its first group: they come while the run sets itself up. (The loop asks for the
// later ones itself, this many bars ahead, and at its end for these of the feed's `following`.)
constexpr int kFirstFetchBars = 160;
void FetchFirstRecords(const InputFeed& feed);

// Bars [from, to) of a data series from the arena's feed; invalid past the feed's bars.
void LoadInput(const CompiledStep& step, SeriesArena& arena, int from, int to);

// Windows of MA and SUM up to this many bars are summed afresh at every bar (to the bit); longer
// ones run (within 10^-12).
constexpr int kFreshWindow = 32;

// The scratch room a step needs for `padded` bars.
inline size_t ScratchDoubles(const CompiledStep& step, int padded) {
  if (step.kind != SeriesOp::Hhv && step.kind != SeriesOp::Llv) return 0;
  return step.period > 0 && step.period <= padded ? (size_t)step.period : 0;
}

}  // namespace series
