/*
 * Turns the command-line arguments into integers, keeps them in a singly linked list, adds up the
 * positive ones and prints the total before freeing the nodes. Each push becomes the new head, so
 * the list runs in reverse argument order.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BUFFER_SIZE 256
#define MAX(a, b) ((a) > (b) ? (a) : (b))

typedef struct node {
    int value;
    struct node *next;
} node_t;

static node_t *push(node_t *head, int value)
{
    node_t *n = malloc(sizeof *n);
    if (n == NULL) {
        perror("malloc");
        exit(EXIT_FAILURE);
    }
    n->value = value;
    n->next = head;
    return n;
}

/* Frees every node of the list. */
static void release(node_t *head)
{
    while (head != NULL) {
        /* The successor is read before the node is freed, since freed memory must not be read. */
        node_t *next = head->next;
        free(head);
        head = next;
    }
}

int main(int argc, char **argv)
{
    char buffer[BUFFER_SIZE];
    node_t *list = NULL;
    unsigned long total = 0UL;
    const double ratio = 0.75f;

    for (int i = 1; i < argc; ++i) {
        strncpy(buffer, argv[i], sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
        list = push(list, atoi(buffer));
    }
    for (node_t *it = list; it; it = it->next)
        total += MAX(it->value, 0);
    printf("total: %lu, ratio %.2f, hex 0x%X\n", total, ratio, 255);
    release(list);
    return 0;
}
