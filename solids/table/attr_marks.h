#pragma once
// Integer marks on the faces and edges of solids, undoable: the modeller attribute
// "QVAttributeAttributeName" with one integer field (the number of the entity's attribute
// list). A change made after its undo step was recorded travels with that step as a list of
// edit records (document/undo_registry.h: action 0 the mark was made, 1 it was taken off);
// the undo manager replays the list first to last to redo the change and last to first, each
// record reverted, to undo it.
#include <cstdint>

#include "document/undo_registry.h"
#include "solids/bi/body_interface.h"

constexpr const char* kAttrMarkName = "QVAttributeAttributeName";

// The mark's definition, made the first time it is asked for in the open modeller database;
// 0 when the modeller refuses it.
BiAttrDef AttrMarkDef();

// The face or edge a record names: the entity id within the body of the record's solid, or,
// when that solid has no body, the first body holding an entity of that id. Not valid when
// none does.
CBiGeometry AttrMarkEntity(const UndoAttributeEdit& record);

// Redo of one record: action 0 gives an unmarked entity the mark with the record's value (a mark
// already there stays as it is); action 1 takes the mark off when there is one. An entity that
// no longer exists is left alone.
void ApplyAttrMark(const UndoAttributeEdit& record);
// Undo of one record: action 0 takes the mark off when there is one; action 1 puts the mark
// back with the recorded value.
void RevertAttrMark(const UndoAttributeEdit& record);

// The value of the entity's mark in *value; false when it carries none.
bool GetAttrMark(const CBiEntity& entity, int32_t* value);

// The creation of a face's or edge's attribute list, recorded with the latest undo step as an
// action 0 edit (kind 0 face, 1 edge; the value the list's number): undoing that step takes the
// mark off again, redoing it puts it back. Dropped when there is no step to carry it.
void AddAttrSetUndo(const UndoAttributeEdit& record);

// Hands the replay of the undo manager's edit lists to the two functions above.
void InstallAttrMarkReplay();
