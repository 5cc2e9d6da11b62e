import Foundation

protocol Describable {
    var summary: String { get }
}

enum NetworkError: Error {
    case offline
    case status(code: Int)
}

struct Temperature: Describable, Codable {
    let celsius: Double
    var fahrenheit: Double { celsius * 9 / 5 + 32 }

    var summary: String {
        "\(celsius)°C is \(fahrenheit)°F"
    }
}

final class WeatherService {
    private let session: URLSession
    private(set) var lastReading: Temperature?

    init(session: URLSession = .shared) {
        self.session = session
    }

    func fetch(city: String) async throws -> Temperature {
        guard let url = URL(string: "https://example.com/weather?city=\(city)") else {
            throw NetworkError.offline
        }
        let (data, response) = try await session.data(from: url)
        if let http = response as? HTTPURLResponse, http.statusCode != 200 {
            throw NetworkError.status(code: http.statusCode)
        }
        let reading = try JSONDecoder().decode(Temperature.self, from: data)
        lastReading = reading
        return reading
    }
}

extension Array where Element == Temperature {
    var average: Double {
        isEmpty ? 0 : map(\.celsius).reduce(0, +) / Double(count)
    }
}

@MainActor
func report(_ readings: [Temperature]) {
    for (i, r) in readings.enumerated() where r.celsius > -273.15 {
        print("#\(i): \(r.summary)")
    }
    print(readings.average, nil ?? 0, true)
}
