package main

import (
	"context"
	"errors"
	"fmt"
	"net/http"
	"sync"
	"time"
)

// ErrNotFound is returned when a key is missing.
var ErrNotFound = errors.New("not found")

type Store struct {
	mu    sync.RWMutex
	items map[string][]byte
}

func NewStore() *Store {
	return &Store{items: make(map[string][]byte)}
}

func (s *Store) Get(key string) ([]byte, error) {
	s.mu.RLock()
	defer s.mu.RUnlock()
	v, ok := s.items[key]
	if !ok {
		return nil, fmt.Errorf("get %q: %w", key, ErrNotFound)
	}
	return v, nil
}

func (s *Store) Put(key string, value []byte) {
	s.mu.Lock()
	s.items[key] = value
	s.mu.Unlock()
}

func handler(store *Store) http.HandlerFunc {
	return func(w http.ResponseWriter, r *http.Request) {
		ctx, cancel := context.WithTimeout(r.Context(), 2*time.Second)
		defer cancel()
		select {
		case <-ctx.Done():
			http.Error(w, "timeout", http.StatusGatewayTimeout)
		default:
			value, err := store.Get(r.URL.Path)
			if errors.Is(err, ErrNotFound) {
				w.WriteHeader(404)
				return
			}
			_, _ = w.Write(value)
		}
	}
}

func main() {
	store := NewStore()
	store.Put("/hello", []byte(`raw "world"`))
	const port = 8080
	go func() { fmt.Println("listening on", port, 0x1f, 1e3, true, nil == nil) }()
	_ = http.ListenAndServe(fmt.Sprintf(":%d", port), handler(store))
}
