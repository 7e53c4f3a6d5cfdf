#include "scheduler/due_card_predicate.h"

namespace tamrel::scheduler {

std::string due_card_predicate_sql(std::string_view parameter) {
  std::string sql =
      "c.deleted_at IS NULL AND n.deleted_at IS NULL AND d.deleted_at IS NULL AND d.archived_at IS NULL";
  sql += " AND c.suspended_at IS NULL AND c.archive_suspended_at IS NULL AND (c.buried_until IS NULL OR c.buried_until <= ";
  sql += parameter;
  sql += ")";
  sql += " AND s.due_at <= ";
  sql += parameter;
  return sql;
}

}  // namespace tamrel::scheduler
