#pragma once

#include <memory>
#include <string>

#include "platform/scores/score_store.h"

// The board in an SQLite file, made with its schema where missing. Returns
// null and says why where the file cannot be opened or written.
std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path, std::string& error);
