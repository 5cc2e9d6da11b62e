-- Monthly revenue per customer
CREATE TABLE IF NOT EXISTS orders (
    id          BIGINT PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers (id),
    total       NUMERIC(10, 2) DEFAULT 0.00,
    created_at  TIMESTAMP WITH TIME ZONE DEFAULT now(),
    note        VARCHAR(255)
);

CREATE INDEX idx_orders_customer ON orders (customer_id, created_at DESC);

INSERT INTO orders (id, customer_id, total, note)
VALUES (1, 10, 99.50, 'first order'),
       (2, 10, 12.00, NULL);

/* the report */
SELECT c.name,
       date_trunc('month', o.created_at) AS month,
       COUNT(*) AS orders,
       SUM(o.total) AS revenue
FROM customers c
LEFT JOIN orders o ON o.customer_id = c.id
WHERE o.created_at >= '2024-01-01'
  AND c.active = TRUE
  AND o.note NOT LIKE '%test%'
GROUP BY c.name, month
HAVING SUM(o.total) > 100
ORDER BY revenue DESC
LIMIT 20;

UPDATE customers SET active = FALSE WHERE id IN (SELECT customer_id FROM orders WHERE total < 0);
DELETE FROM orders WHERE created_at < NOW() - INTERVAL '2 years';
