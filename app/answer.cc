/*
 * Turns an error sentence into a failed answer, quoted as JSON.
 */
#include "app/answer.h"

#include "runtime/gateway/status.h"

namespace kova {

Answer Answer::failure(std::string_view sentence) { return {false, json_string(sentence)}; }

}  // namespace kova
