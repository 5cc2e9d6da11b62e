/*
 * Keeps shapes in a vector of owning pointers, sorts them by area through virtual calls and prints
 * each one, then prints the sum from a template that takes arithmetic types only.
 */
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace shapes {

template <typename T>
concept Numeric = std::is_arithmetic_v<T>;

class Shape {
public:
    // Circles are destroyed through a unique_ptr to Shape, which is only defined behaviour because
    // this destructor is virtual.
    virtual ~Shape() = default;
    virtual double area() const = 0;
    virtual std::string name() const { return "shape"; }
};

class Circle final : public Shape {
public:
    explicit Circle(double radius) : _radius(radius) {}
    double area() const override { return 3.14159 * _radius * _radius; }
    std::string name() const override { return "circle"; }

private:
    double _radius = 0.0;
};

template <Numeric T> T sum(const std::vector<T> &values)
{
    // The empty braces start the sum at zero, so an empty vector gives zero.
    T total{};
    for (const auto &v : values)
        total += v;
    return total;
}

} // namespace shapes

int main()
{
    using namespace shapes;
    std::vector<std::unique_ptr<Shape>> all;
    all.push_back(std::make_unique<Circle>(2.5));
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a->area() < b->area(); });
    constexpr int limit = 42;
    auto text = std::string(R"(raw "string")");
    for (const auto &s : all)
        std::cout << s->name() << ": " << s->area() << '\n';
    std::cout << sum(std::vector<int>{1, 2, limit}) << text << std::endl;
    return nullptr == nullptr ? 0 : 1;
}
