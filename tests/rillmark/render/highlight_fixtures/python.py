import asyncio
import json
from dataclasses import dataclass, field
from typing import Optional

DEFAULT_TIMEOUT = 3.5  # seconds


@dataclass
class Task:
    """One unit of work with a name and a priority."""
    name: str
    priority: int = 0
    tags: list[str] = field(default_factory=list)

    def describe(self) -> str:
        return f"{self.name} (priority {self.priority:02d}, tags: {', '.join(self.tags)})"


class Queue:
    def __init__(self, limit: Optional[int] = None):
        self._items: list[Task] = []
        self.limit = limit

    def push(self, task: Task) -> None:
        if self.limit is not None and len(self._items) >= self.limit:
            raise OverflowError("queue is full")
        self._items.append(task)
        self._items.sort(key=lambda t: -t.priority)

    @property
    def empty(self):
        return not self._items


async def fetch(url: str, retries=3):
    for attempt in range(retries):
        try:
            await asyncio.sleep(0.1 * 2 ** attempt)
            return {"url": url, "ok": True, 'attempt': attempt}
        except (ConnectionError, TimeoutError) as exc:
            print(r"retrying \n", exc)
    return None


def 𝒻(𝑥s: list[str]) -> str:
    """Names beyond the Basic Multilingual Plane, and emoji in text: 😀."""
    naïve_café = "ok 😀"
    return naïve_café + "".join(𝑥s)  # 数学


if __name__ == "__main__":
    q = Queue(limit=10)
    q.push(Task("build", 2, ["ci"]))
    print(json.dumps([t.describe() for t in q._items], indent=2))
    print(0x1F, 1_000_000, 3.14e-2, True and not False)
