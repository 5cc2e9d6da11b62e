import type { Request, Response } from "express";

export enum Status {
  Active = "active",
  Disabled = "disabled",
}

interface User {
  readonly id: number;
  name: string;
  email?: string;
  status: Status;
}

type Handler<T = unknown> = (req: Request, res: Response) => Promise<T>;

export abstract class Repository<T extends { id: number }> {
  protected items = new Map<number, T>();

  abstract validate(item: T): boolean;

  public save(item: T): T {
    if (!this.validate(item)) {
      throw new Error(`invalid item ${item.id}`);
    }
    this.items.set(item.id, item);
    return item;
  }

  find(id: number): T | undefined {
    return this.items.get(id);
  }
}

class UserRepository extends Repository<User> {
  validate(user: User): boolean {
    return user.name.length > 0 && user.status !== Status.Disabled;
  }
}

function isUser(value: any): value is User {
  return typeof value === "object" && value !== null && "name" in value;
}

export const listUsers: Handler<User[]> = async (_req, res) => {
  const repo = new UserRepository();
  const users = [1, 2, 3].map((id) => repo.find(id)).filter(isUser);
  res.json(users as User[]);
  return users;
};

declare module "express" {
  interface Request {
    user?: User;
  }
}
