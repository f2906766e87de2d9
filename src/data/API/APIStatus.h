/*
 * Success or failure of an API answer, numbered as "Status" sends it.
 */
#pragma once

namespace KivUtils::Data::API {

enum class APIStatus { OK = 0, ERROR = 1 };

}  // namespace KivUtils::Data::API
