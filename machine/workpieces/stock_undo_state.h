#pragma once
// Undo of the work pieces' stock: the stock box of every work piece, held per piece.

// Registers kind 14 (StockUndoState).
void RegisterStockUndoState();
