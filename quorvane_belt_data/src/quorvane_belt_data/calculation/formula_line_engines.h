#pragma once

// The synchronous lines whose engines differ only in their formulas: the belt rating (theoretical
// width and rated power) and the noise. One class template serves them all; each line is an
// alias naming its frame, catalogue accessors and card, and its own .cpp (brenzo.cpp, ...)
// defines its three formulas. One instance per line and process.

#include "quorvane_belt_data/calculation/data/brenzo_data.h"
#include "quorvane_belt_data/calculation/data/lumeth_data.h"
#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/data/talvyn_data.h"
#include "quorvane_belt_data/calculation/data/zentor_data.h"
#include "quorvane_belt_data/calculation/line_cards.h"
#include "quorvane_belt_data/calculation/second_shape_engine.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/calculation/synchronous_line_engine.h"

namespace quorvane {

template <class Frame, class LineData, const SynchronousLineCard& Card>
class FormulaLineEngine final
    : public SynchronousLineEngine<FormulaLineEngine<Frame, LineData, Card>, Frame, LineData,
                                   Card> {
 public:
  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                              const BeltDriveType& type) override;
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) override;
  void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) override;
};

// The shared algorithm in its second shape.
using Brenzo = FormulaLineEngine<SecondShapeEngine, BrenzoData, LineCards::brenzo>;
using Lumeth = FormulaLineEngine<SecondShapeEngine, LumethData, LineCards::lumeth>;
// The shared algorithm in its first shape.
using Morvath = FormulaLineEngine<SynchronousEngine, MorvathData, LineCards::morvath>;
using Talvyn = FormulaLineEngine<SynchronousEngine, TalvynData, LineCards::talvyn>;
using Zentor = FormulaLineEngine<SynchronousEngine, ZentorData, LineCards::zentor>;

// Each line's formulas, defined in its own .cpp: declared here, so that every use of a line's
// engine sees them.
template <>
bool Brenzo::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type);
template <>
void Brenzo::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type);
template <>
void Brenzo::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive);
template <>
bool Lumeth::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type);
template <>
void Lumeth::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type);
template <>
void Lumeth::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive);
template <>
bool Morvath::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                     const BeltDriveType& type);
template <>
void Morvath::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type);
template <>
void Morvath::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive);
template <>
bool Talvyn::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type);
template <>
void Talvyn::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type);
template <>
void Talvyn::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive);
template <>
bool Zentor::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                    const BeltDriveType& type);
template <>
void Zentor::powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type);
template <>
void Zentor::noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive);

}  // namespace quorvane
