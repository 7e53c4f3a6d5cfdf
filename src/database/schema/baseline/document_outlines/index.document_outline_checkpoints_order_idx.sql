CREATE INDEX document_outline_checkpoints_order_idx ON document_outline_checkpoints (document_id, contract_key, window_index);
