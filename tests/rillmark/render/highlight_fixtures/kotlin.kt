package app.inventory

import kotlinx.coroutines.delay
import kotlinx.coroutines.runBlocking

data class Item(val id: Int, val name: String, var quantity: Int = 0)

sealed class Result<out T> {
    data class Ok<T>(val value: T) : Result<T>()
    data class Failed(val reason: String) : Result<Nothing>()
}

interface Store {
    fun find(id: Int): Item?
    suspend fun save(item: Item): Result<Item>
}

class MemoryStore : Store {
    private val items = mutableMapOf<Int, Item>()

    override fun find(id: Int): Item? = items[id]

    override suspend fun save(item: Item): Result<Item> {
        delay(10L)
        if (item.name.isBlank()) return Result.Failed("empty name")
        items[item.id] = item
        return Result.Ok(item)
    }
}

object Report {
    const val TITLE = "Inventory"

    fun render(items: List<Item>): String = buildString {
        appendLine("== $TITLE ==")
        for ((index, item) in items.withIndex()) {
            appendLine("${index + 1}. ${item.name} x${item.quantity}")
        }
    }
}

fun main() = runBlocking {
    val store = MemoryStore()
    val saved = store.save(Item(1, "bolts", quantity = 250))
    when (saved) {
        is Result.Ok -> println(Report.render(listOf(saved.value)))
        is Result.Failed -> println("failed: ${saved.reason}")
    }
    val total = listOf(1, 2, 3).map { it * 2 }.sum()
    println(total > 0x0F && store.find(2) == null)
}
