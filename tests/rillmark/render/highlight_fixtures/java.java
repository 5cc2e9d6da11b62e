package com.example.orders;

import java.util.ArrayList;
import java.util.List;
import java.util.Optional;
import java.util.stream.Collectors;

/**
 * Keeps the orders of one customer.
 */
public class OrderBook<T extends Order> implements Iterable<T> {
    private static final int MAX_ORDERS = 1_000;
    private final List<T> orders = new ArrayList<>();

    @Override
    public java.util.Iterator<T> iterator() {
        return orders.iterator();
    }

    public synchronized boolean add(T order) throws IllegalStateException {
        if (orders.size() >= MAX_ORDERS) {
            throw new IllegalStateException("too many orders: " + orders.size());
        }
        return orders.add(order);
    }

    public Optional<T> largest() {
        return orders.stream().max((a, b) -> Double.compare(a.total(), b.total()));
    }

    public List<String> labels() {
        return orders.stream()
                .filter(o -> o.total() > 10.5d)
                .map(o -> String.format("#%d %s", o.id(), o.customer()))
                .collect(Collectors.toList());
    }

    public static void main(String[] args) {
        OrderBook<Order> book = new OrderBook<>();
        book.add(new Order(1L, "Ada", 42.0));
        char c = 'x';
        var label = book.labels().isEmpty() ? null : book.labels().get(0);
        System.out.println(label + c + true);
    }
}

record Order(long id, String customer, double total) {}
