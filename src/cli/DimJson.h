#pragma once
// The JSON form of dimensions shared by the commands that print them:
// [{"class","colour","width","label","points":[[x,y]...]}...].

#include "core/dimensions/CDimList.h"

#include <nlohmann/json.hpp>

nlohmann::json dimListJson(const CDimList& list);
